#include "render/draw_ptcl.h"

#include "contents/content_m.h"
#include "platform/gfx/camera_data.h"
#include "platform/gfx/command_buffer.h"
#include "platform/gfx/material.h"
#include "platform/scene/time.h"
#include "render/fluid_ptcl_source.h"

#include <algorithm>
#include <cmath>

namespace {

struct Ids {
    int bufPtcl = pf::Shader::PropertyToID("_BufPtcl");
    int motionBlurCoef = pf::Shader::PropertyToID("_MotionBlurCoef");
    int zShift = pf::Shader::PropertyToID("_ZShift");
    int glarePw = pf::Shader::PropertyToID("_GlarePw");
    int glareSz = pf::Shader::PropertyToID("_GlareSz");
    int ptclKeep = pf::Shader::PropertyToID("_PtclKeep");
    int ptclCnt = pf::Shader::PropertyToID("_PtclCnt");
};
const Ids& ids() {
    static const Ids s;
    return s;
}

// m_Density of the particles, truncated toward zero. Authored values outside 0..1 (or not a
// number) are held to the buffer: drawing past its end would read records that do not exist.
int DrawnCount(float density, int count) {
    if (count <= 0 || !std::isfinite(density) || density <= 0.f) return 0;
    if (density >= 1.f) return count;
    return std::clamp(int(density * float(count)), 0, count);
}

}  // namespace

std::shared_ptr<pf::Material> DrawPtcl::CreateMaterial() {
    return std::make_shared<pf::Material>(pf::ShaderLibrary::Default().Find("ptcl_droplet"), "DrawPtcl");
}

void DrawPtcl::Awake() {
    s_st = this;
}

void DrawPtcl::Update() {
    if (_isDrawed) {
        _renderDeltaTime = 0.f;
        _isDrawed = false;
    }
    _renderDeltaTime = std::min(_renderDeltaTime + pf::Time::deltaTime(), MAX_RENDER_DELTA_TIME);
}

void DrawPtcl::OnDisable() {
    _glBuf.Release();
}

void DrawPtcl::setParams(const ContSetting& sel) {
    const Ids& id = ids();
    m_Mat->SetFloat(id.motionBlurCoef, _renderDeltaTime * 1.2f * sel.m_MotionBlur);
    m_Mat->SetVector(id.zShift, pf::Vec4(sel.m_ZShift, 1.f - sel.m_ZShift, 0.f, 0.f));
}

void DrawPtcl::Draw(pf::CommandBuffer& cmd, const pf::CameraData& cam) {
    _isDrawed = true;
    ContentM* cm = ContentM::ST();
    const ContSetting* sel = cm ? cm->Selected() : nullptr;
    if (!sel || !m_Mat) return;

    int count = 0;
    const pf::GpuBuffer* buf = CurrentPtclBuffer(m_FluidSPH, _source, count);
    if (_glBuf.Sync(buf, pf::Time::frameCount())) m_Mat->SetBuffer(ids().bufPtcl, _glBuf.buffer());
    setParams(*sel);

    const int pass = sel->m_BlendAdd ? drawPtclAdd : drawPtcl;
    const int kept = DrawnCount(sel->m_Density, count);
    // Straight from the solver's buffer the kept share is spread over all records, which the
    // shader sorts out; a copy holds the kept ones first.
    const int n = _glBuf.direct() && kept > 0 ? count : kept;
    m_Mat->SetInt(ids().ptclKeep, kept);
    m_Mat->SetInt(ids().ptclCnt, count);
    const bool star = sel->m_PtclShape == ContSetting::PtclShape::Star;
    m_Mat->SetKeyword(STAR_KEYWORD, star);
    const int vertexCount = n * (star ? STAR_VERTS : PENTAGON_VERTS);
    cmd.DrawProcedural(cam.cameraToWorld, m_Mat.get(), pass, pf::MeshTopology::Triangles, vertexCount, 1);

    if (sel->m_UseGlare && sAllowGlare) {
        m_Mat->SetFloat(ids().glarePw, sel->m_GlarePw);
        m_Mat->SetFloat(ids().glareSz, sel->m_GlareSz);
        cmd.DrawProcedural(cam.cameraToWorld, m_Mat.get(), drawGlare, pf::MeshTopology::Triangles,
                           n * GLARE_VERTS, 1);
    }
}
