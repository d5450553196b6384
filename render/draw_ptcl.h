#pragma once
// DrawPtcl: the scene component that draws the fluid. The particle pass (DrawPtclPass) calls
// Draw once per rendered camera; Draw records one procedural draw of the particles and, when both
// the content and the draw quality allow it, a second one of their glare. The particle shader
// builds every shape from its vertex index: from the solver's particle buffer on the GL compute
// backend, from the copy's draw records (vertex attributes, PtclGlBuffer) on the CPU backend.
//
// Frame time for motion blur: every frame update adds the (scaled) frame time to
// _renderDeltaTime, capped at 1/15 s, and the first update after a drawn frame starts it again.
// At draw time it therefore holds the game time since the previous drawn frame, the current
// one included, and every camera of one frame draws with the same value.
//
// Each draw submits only the vertices that can make pixels (the copy's records, or
// PtclVertexSubset when the shader reads the solver's buffer); the recorded vertex counts are
// the shapes' full counts.
//
// The particles come from m_FluidSPH (its current buffer and count); without a solver an
// explicit source can be given (tools and tests). On the GL compute backend the shader reads the
// solver's buffer itself; on the CPU backend they are copied into the draw records the passes
// read at most once per rendered frame (PtclGlBuffer).
//
// ST is the last DrawPtcl created; it reads as null once that one is destroyed.
// sAllowGlare is the draw quality's say on glare. Main thread only.
#include "contents/cont_setting.h"
#include "platform/base/types.h"
#include "platform/compute/compute_types.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "render/ptcl_gl_buffer.h"
#include "render/ptcl_surface.h"
#include "render/ptcl_vertex_subset.h"
#include "render/ptcl_wake.h"

#include <memory>
#include <string>

class FluidSPH;
namespace pf {
class CommandBuffer;
class GpuBuffer;
class Material;
class Texture;
struct CameraData;
}  // namespace pf

class DrawPtcl : public pf::Component {
public:
    // Shader passes of the particle material.
    enum dropletPass : int { drawPtcl = 0, drawPtclAdd = 1, drawGlare = 2, drawWake = 3, drawField = 4 };
    static constexpr int PENTAGON_VERTS = 9;
    static constexpr int STAR_VERTS = 12;
    static constexpr int GLARE_VERTS = 9;
    static constexpr float MAX_RENDER_DELTA_TIME = 0.06666667f;
    static constexpr const char* STAR_KEYWORD = "PTCL_STAR";
    // On while the shader reads the solver's own records (the GL compute backend).
    static constexpr const char* SOLVER_BUF_KEYWORD = "PTCL_SOLVER_BUF";
    // Depth bands of the draw straight from the solver's buffer (one instance each): beads
    // whose depths differ by more than a band's width are always drawn far before near.
    static constexpr int SOLVER_DEPTH_BANDS = 32;
    // The beads' drawn size on a liquid surface (m_DrawMode Both), where they are its sparkle,
    // and how much of the key light a bead must catch to show there: a few twinkle, the rest is
    // liquid.
    static constexpr float SPARKLE_SCALE = 0.5f;
    static constexpr float SPARKLE_GLINT = 0.03f;
    // Speeds (units a second) at which a bead starts to leave a wake, and leaves all of it.
    static constexpr float WAKE_SPEED_START = 0.4f;
    static constexpr float WAKE_SPEED_FULL = 3.f;

    pf::Handle<FluidSPH> m_FluidSPH;
    std::shared_ptr<pf::Material> m_Mat;

    static inline bool sAllowGlare = true;
    static DrawPtcl* ST() { return s_st.Get(); }

    // Records the particle draw (and the glare draw) for one camera.
    void Draw(pf::CommandBuffer& cmd, const pf::CameraData& cam);
    // The size of the camera target the next draws go to (the wake's target follows it; 0 x 0:
    // no wake). The particle pass sets it before every Draw.
    void SetSceneSize(pf::Vec2Int size) { _sceneSize = size; }
    const PtclWake& wake() const { return _wake; }

    // Without a solver: draw from this buffer of PtclDataStruct records (all of them count).
    // The buffer must outlive its use here; nullptr forgets it.
    void SetPtclSource(const pf::GpuBuffer* buf) { _source = buf; }

    float renderDeltaTime() const { return _renderDeltaTime; }
    bool isDrawed() const { return _isDrawed; }
    // How many times the particles were copied into the GL buffer.
    uint64_t ptclUploads() const { return _glBuf.uploads(); }

    // The particle material the shipped shader makes (its three passes, the star keyword).
    static std::shared_ptr<pf::Material> CreateMaterial();

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void setParams(const ContSetting& sel);
    void setLookParams(const ContSetting& sel);
    void updateMatcap(const std::string& name);
    void drawWakeSplats(pf::CommandBuffer& cmd, const ContSetting& sel, const pf::Mat4& m, int vertexCount,
                        bool star);
    // False when no liquid was drawn (no field could be made).
    bool drawSurface(pf::CommandBuffer& cmd, const ContSetting& sel, const pf::Mat4& m, int vertexCount,
                     bool star);
    // One draw of the shapes' corners (the copy's records, or the vertex subset straight from
    // the solver's buffer) through `pass`.
    void drawShapes(pf::CommandBuffer& cmd, const pf::Mat4& m, int pass, int vertexCount, bool star,
                    int instances);

    static inline pf::Handle<DrawPtcl> s_st;

    float _renderDeltaTime = 0.f;
    bool _isDrawed = false;
    const pf::GpuBuffer* _source = nullptr;
    PtclGlBuffer _glBuf;
    PtclVertexSubset _subset;
    PtclWake _wake;
    PtclSurface _surface;
    pf::Vec2Int _sceneSize{0, 0};
    std::shared_ptr<pf::Texture> _matcap;
    std::string _matcapName;
    pf::TextureView _matcapView;  // the same matcap's pixels, valid for the run
};

// What the CPU copy needs of a content's look, with the matcap's pixels it samples.
PtclLook PtclLookOf(const ContSetting& sel, const pf::TextureView& matcap);
