#pragma once
// PtclGlBuffer: the GL buffer the particle shader reads the solver's particles from.
//
// The solver's buffers live on the compute device. With the GL backend they are GL buffers
// already, and the shader reads the solver's buffer itself: no copy, no read-back (direct()).
// With the CPU backend they are plain memory the GL cannot see, so the drawer copies the current
// particle buffer into a shader-storage buffer once per rendered frame, however many cameras
// draw it. Nothing goes the other way.
//
// Order (copies): the solver keeps its records sorted by grid cell, so "the first n records" would be a
// band of the screen, and a record's slot changes whenever a particle changes cell. The copy
// therefore puts every record at a fixed slot given by its identity (ptclIdx) through a
// scrambling permutation: a drawer that draws the first n records (a content's m_Density) gets
// the same evenly spread particles every frame, with no popping as they move. A slot no record
// lands in (a damaged identity) is left with size 0, which the shader does not draw.
//
// The staging arrays are kept between frames (no allocation once the particle count is stable).
// Main thread only; needs a GL device (without one nothing is made and buffer() stays null,
// which record-only pipelines accept).
#include "fluid/ptcl_data.h"
#include "platform/gfx/storage_buffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pf {
class GpuBuffer;
}

class PtclGlBuffer {
public:
    // Copies `src` unless this frame's copy was made already. False when there is nothing to
    // draw from (no or invalid source, no device).
    bool Sync(const pf::GpuBuffer* src, int64_t frame);
    const std::shared_ptr<pf::StorageBuffer>& buffer() const { return _direct ? _view : _buf; }
    // True when buffer() is the solver's own buffer, in grid-cell order rather than slot order.
    bool direct() const { return _direct; }
    // Copies made so far (each one SetData on the storage buffer).
    uint64_t uploads() const { return _uploads; }
    // The slot a particle of identity `ptclIdx` takes among `count` (a bijection for every count).
    static int SlotOf(uint32_t ptclIdx, int count);
    void Release();

private:
    bool syncDirect(const pf::GpuBuffer* src);

    std::shared_ptr<pf::StorageBuffer> _buf;
    // Views of the solver's GL buffers (it swaps a pair every sub-step), made once each.
    std::vector<std::shared_ptr<pf::StorageBuffer>> _views;
    std::shared_ptr<pf::StorageBuffer> _view;
    bool _direct = false;
    std::vector<PtclDataStruct> _raw, _ordered;
    int64_t _frame = -1;
    uint64_t _uploads = 0;
};
