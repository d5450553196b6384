#pragma once
// PtclGlBuffer: the particles as the particle shader reads them, one draw-ready record a slot,
// in the order they are drawn.
//
// The solver's buffers live on the compute device. With the GL backend they are GL buffers
// already, and the shader reads the solver's records itself (direct(): no copy, no read-back;
// the shader then does the per-particle work below for every vertex, and the records keep the
// solver's grid order, not the depth order). With the CPU backend they are plain memory the GL
// cannot see, so the drawer copies the current particle buffer once per rendered frame, however
// many cameras draw it. Nothing goes the other way. The copy is also where the
// per-particle work of the shape is done once instead of once per vertex (a software GL runs
// vertex shaders on one thread): the turn and facing from the quaternion, the depth scale and
// dimming, the glint that decides which particles carry glare, and the colour without the
// matcap's share at the particle's facing (the shader adds the share of every pixel). A backend whose buffers
// the GL can read would write the same records with a kernel. The records reach the GL as vertex
// records, one at each corner of the shapes that draw (a software GL fetches a vertex attribute
// at once but reads a storage buffer word by word and lane by lane).
//
// Order: the solver keeps its records sorted by grid cell, so "the first n records" would be a
// band of the screen. Which particles are drawn is decided by identity (ptclIdx) through a
// scrambling permutation, so a drawer that draws the first n slots (a content's m_Density) gets
// the same evenly spread particles every frame, with no popping as they move. Those n come
// first, the rest after them, and within each part slots go from the farthest bead to the
// nearest (zShift, bucketed), so near beads are drawn over far ones. A record with a damaged
// identity is left out; slots left over have radius 0, which the shader does not draw.
//
// The staging arrays are kept between frames (no allocation once the particle count is stable).
// Main thread only; needs a GL device (without one nothing is made and Sync fails, which
// record-only pipelines accept).
#include "fluid/ptcl_data.h"
#include "platform/gfx/storage_buffer.h"
#include "platform/gfx/vertex_buffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pf {
class GpuBuffer;
struct TextureView;
}  // namespace pf

// What the copy needs of the look: the depth spread, and the matcap with the per-material tint
// and lookup (xy shift, z scale) that the colour kernel used, so that the share of the matcap in
// the solver's colour can be taken out and drawn per pixel instead.
struct PtclLook {
    float zShift = 0.f;
    bool star = false;  // the drawn shape: a star's square has 6 corners, a bead's triangle 3
    const pf::TextureView* matcap = nullptr;  // nullptr: the colour is drawn as it is
    const pf::Vec4* tint = nullptr;           // MAX_MAT_CNT entries (linear, times the power)
    const pf::Vec4* texShift = nullptr;       // MAX_MAT_CNT entries
};

// One slot's values, as the copy works them out.
struct PtclDrawValues {
    float pos[2];
    float radius;     // drawn radius in simulation units after the depth scale; 0: nothing drawn
    float dim;        // brightness factor of the depth
    float spin[2];    // where the shape's x axis points (unit vector)
    float vel[2];     // units per second
    float col[4];     // the solver's colour without the matcap's share (rgb), alpha
    float facing[2];  // where the particle's local +z points in view space (x, y)
    float glint;      // 0..1: how squarely the particle mirrors the key light to the viewer
    float mat;        // material index
};

// One slot as the shader reads it (std430, 32 bytes: a software GL's vertex shader reads each
// word of a storage buffer lane by lane, so the record is packed to half the values' size).
struct PtclDrawRecord {
    float pos[2];
    float radius;       // as in PtclDrawValues
    uint32_t look;      // dim - 0.5 (unorm8), glint (unorm8), facing x and y (snorm8 each)
    uint32_t spin;      // snorm16 x 2
    uint32_t vel;       // half x 2
    uint32_t colRG;     // half x 2
    uint32_t colBAMat;  // blue (half), alpha (unorm8), material (8 bits)
};
static_assert(sizeof(PtclDrawRecord) == 32);

class PtclGlBuffer {
public:
    static constexpr int DEPTH_BUCKETS = 256;
    // Glint at or below this carries no glare (the shader's test too).
    static constexpr float GLINT_MIN = 0.003f;

    // Copies `src` unless this frame's copy was made already; `drawn` is how many slots the draw
    // uses. False when there is nothing to draw from (no or invalid source, no device).
    bool Sync(const pf::GpuBuffer* src, int drawn, const PtclLook& look, int64_t frame);
    // The solver's own buffer when direct(), else null: the copy goes to the vertex records.
    std::shared_ptr<pf::StorageBuffer> buffer() const { return _direct ? _view : nullptr; }
    // True when the draws read buffer(), the solver's own buffer of PtclDataStruct records in
    // grid-cell order, rather than the copy's draw records in draw order.
    bool direct() const { return _direct; }
    // The copy's draw records as the passes read them, as vertex attributes (null when direct or
    // before the first copy). Shapes: each drawn slot that has a radius, in slot order, its
    // record repeated at each of the shape's corners. Glare: each glinting drawn slot, in slot
    // order, its record at each of the glare's corners.
    const pf::VertexBuffer* shapeVertices() const { return _direct ? nullptr : _shapes.get(); }
    const pf::VertexBuffer* glareVertices() const { return _direct ? nullptr : _glare.get(); }
    // Corners a drawn bead of this shape has in shapeVertices(), and a glinting one in
    // glareVertices().
    static int CornersOf(bool star) { return star ? 6 : 3; }
    static constexpr int GLARE_CORNERS = 9;
    // Copies made so far (each one upload of the vertex records).
    uint64_t uploads() const { return _uploads; }
    // The rank a particle of identity `ptclIdx` has among `count` in deciding whether it is
    // drawn (a bijection for every count): ranks below the drawn count are drawn.
    static int SlotOf(uint32_t ptclIdx, int count);
    // For each slot, the index of the record it shows (or -1), as described above.
    static void BuildOrder(const std::vector<PtclDataStruct>& recs, int drawn, std::vector<int32_t>& order,
                           std::vector<uint32_t>& scratch);
    static PtclDrawValues MakeDrawValues(const PtclDataStruct& r, const PtclLook& look);
    static PtclDrawRecord Pack(const PtclDrawValues& v);
    void Release();

private:
    bool syncDirect(const pf::GpuBuffer* src);
    bool makeVertexBuffers();
    void uploadVertices(int drawn, bool star);

    std::shared_ptr<pf::VertexBuffer> _shapes, _glare;
    // Views of the solver's GL buffers (it swaps a pair every sub-step), made once each.
    std::vector<std::shared_ptr<pf::StorageBuffer>> _views;
    std::shared_ptr<pf::StorageBuffer> _view;
    bool _direct = false;
    std::vector<PtclDataStruct> _raw;
    std::vector<PtclDrawRecord> _draw;
    std::vector<PtclDrawRecord> _vertexRecs;
    std::vector<int32_t> _order;
    std::vector<int32_t> _slotOf;  // the inverse of _order (-1: not shown)
    std::vector<uint8_t> _glints;  // per slot: carries glare
    std::vector<uint32_t> _scratch;
    int64_t _frame = -1;
    int _drawn = -1;
    bool _star = false;
    int _copied = -1;  // the record count of the last copy
    uint64_t _uploads = 0;
};
