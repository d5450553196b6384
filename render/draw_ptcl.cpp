#include "render/draw_ptcl.h"

#include "contents/content_m.h"
#include "fluid/default_matcap.h"
#include "fluid/ptcl_tch_ctrler.h"
#include "platform/gfx/camera_data.h"
#include "platform/gfx/command_buffer.h"
#include "platform/gfx/material.h"
#include "platform/scene/time.h"
#include "render/fluid_ptcl_source.h"
#include "render/matcap_library.h"

#include <algorithm>
#include <cmath>

namespace {

struct Ids {
    int bufPtcl = pf::Shader::PropertyToID("_BufPtcl");
    int motionBlurCoef = pf::Shader::PropertyToID("_MotionBlurCoef");
    int zShift = pf::Shader::PropertyToID("_ZShift");
    int glarePw = pf::Shader::PropertyToID("_GlarePw");
    int glareSz = pf::Shader::PropertyToID("_GlareSz");
    int matcapTex = pf::Shader::PropertyToID("_MatcapTex");
    int texShift = pf::Shader::PropertyToID("_MatcapTexShift");
    int reflectionTint = pf::Shader::PropertyToID("_ReflectionTint");
    int ptclKeep = pf::Shader::PropertyToID("_PtclKeep");
    int ptclCnt = pf::Shader::PropertyToID("_PtclCnt");
    int depthBands = pf::Shader::PropertyToID("_DepthBands");
    int wakeParams = pf::Shader::PropertyToID("_WakeParams");
    int wakeColor = pf::Shader::PropertyToID("_WakeColor");
    int wakeSmear = pf::Shader::PropertyToID("_WakeSmear");
    int fieldSz = pf::Shader::PropertyToID("_FieldSz");
    int beadScale = pf::Shader::PropertyToID("_BeadScale");
    int sparkleGlint = pf::Shader::PropertyToID("_SparkleGlint");
    int grain = pf::Shader::PropertyToID("_Grain");
};
const Ids& ids() {
    static const Ids s;
    return s;
}

// m_Density of the particles, truncated toward zero. Authored values outside 0..1 (or not a
// number) are held to the buffer: drawing past its end would read records that do not exist.
int DrawnCount(float density, int count) {
    // The finite test comes first, so infinity draws nothing instead of counting as full density,
    // and a NaN never reaches the integer conversion. Density 0.3 of 5 particles is 1.5, which
    // gives 1.
    if (count <= 0 || !std::isfinite(density) || density <= 0.f) return 0;
    if (density >= 1.f) return count;
    return std::clamp(int(density * float(count)), 0, count);
}

// The colour of the touches' light in the trail: the hue of the look's beads (their reflection
// tints, averaged) at full brightness, turned towards the look's wake colour by its alpha.
pf::Vec4 TouchLightOf(const ContSetting& sel) {
    pf::Vec3 sum(0.f);
    const int mats = std::max(sel.MatCnt(), 1);
    for (int i = 0; i < mats && i < CONT_MAX_MAT_CNT; ++i) sum += pf::Vec3(sel.ReflectionTintAry[size_t(i)]);
    const float top = std::max({sum.x, sum.y, sum.z});
    const pf::Vec3 hue = top > 1e-4f ? sum / top : pf::Vec3(1.f);
    const pf::Vec4 own = ContLinearColor(sel.m_WakeColor);
    const float a = std::clamp(sel.m_WakeColor.a, 0.f, 1.f);
    return pf::Vec4(glm::mix(hue, pf::Vec3(own), a), 1.f);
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
    // The cap bounds the blur after a stall: 0.05 s gathered plus a 0.03 s frame gives 0.0667, not
    // 0.08.
    _renderDeltaTime = std::min(_renderDeltaTime + pf::Time::deltaTime(), MAX_RENDER_DELTA_TIME);
}

void DrawPtcl::OnDisable() {
    _glBuf.Release();
    _subset.Release();
    _wake.Release();
    _surface.Release();
    _matcap.reset();
    _matcapName.clear();
}

void DrawPtcl::setParams(const ContSetting& sel) {
    const Ids& id = ids();
    m_Mat->SetFloat(id.motionBlurCoef, _renderDeltaTime * 1.2f * sel.m_MotionBlur);
    m_Mat->SetFloat(id.grain, sel.m_GrainPerBead);
    m_Mat->SetVector(id.zShift, pf::Vec4(sel.m_ZShift, 1.f - sel.m_ZShift, 0.f, 0.f));
}

// The look's matcap: the GL texture the beads sample per pixel and the pixels the copy samples
// at each particle's facing. Made again only when the matcap's name changes.
void DrawPtcl::updateMatcap(const std::string& name) {
    _matcapName = name;
    _matcapView = ResolveMatcap(name);
    // If this yields null, the next Draw tries again, since it tests the texture as well as the
    // name.
    _matcap = MakeMatcapTexture(name);
    m_Mat->SetTexture(ids().matcapTex, _matcap);
}

void DrawPtcl::setLookParams(const ContSetting& sel) {
    const Ids& id = ids();
    m_Mat->SetVectorArray(id.texShift, sel.TexShiftAry);
    m_Mat->SetVectorArray(id.reflectionTint, sel.ReflectionTintAry);
}

// The result borrows: it points at the caller's matcap view and into the content's own arrays, so
// it must not outlive either of them.
PtclLook PtclLookOf(const ContSetting& sel, const pf::TextureView& matcap) {
    PtclLook look;
    look.zShift = sel.m_ZShift;
    look.star = sel.m_PtclShape == ContSetting::PtclShape::Star;
    look.matcap = &matcap;
    look.tint = sel.ReflectionTintAry.data();
    look.texShift = sel.TexShiftAry.data();
    return look;
}

void DrawPtcl::Draw(pf::CommandBuffer& cmd, const pf::CameraData& cam) {
    _isDrawed = true;
    ContentM* cm = ContentM::ST();
    const ContSetting* sel = cm ? cm->Selected() : nullptr;
    if (!sel || !m_Mat) return;

    int count = 0;
    const pf::GpuBuffer* buf = CurrentPtclBuffer(m_FluidSPH, _source, count);
    const int kept = DrawnCount(sel->m_Density, count);
    const PtclLook look = PtclLookOf(*sel, _matcapView);
    if (sel->m_PtclTex != _matcapName || !_matcap) updateMatcap(sel->m_PtclTex);
    if (_glBuf.Sync(buf, kept, look, pf::Time::frameCount())) {
        m_Mat->SetBuffer(ids().bufPtcl, _glBuf.buffer());
        setLookParams(*sel);
    }
    setParams(*sel);
    // Straight from the solver's buffer the kept share is spread over all records, which the
    // shader sorts out; the copy holds the kept ones first.
    const bool direct = _glBuf.direct();
    const int n = direct && kept > 0 ? count : kept;
    m_Mat->SetKeyword(SOLVER_BUF_KEYWORD, direct);
    m_Mat->SetInt(ids().ptclKeep, kept);
    m_Mat->SetInt(ids().ptclCnt, count);
    m_Mat->SetInt(ids().depthBands, SOLVER_DEPTH_BANDS);

    const int pass = sel->m_BlendAdd ? drawPtclAdd : drawPtcl;
    const bool star = sel->m_PtclShape == ContSetting::PtclShape::Star;
    m_Mat->SetKeyword(STAR_KEYWORD, star);
    const int vertexCount = n * (star ? STAR_VERTS : PENTAGON_VERTS);
    const pf::Mat4& m = cam.cameraToWorld;
    drawWakeSplats(cmd, *sel, m, vertexCount, star);
    const bool liquid =
        sel->m_DrawMode != ContSetting::DrawMode::Beads && drawSurface(cmd, *sel, m, vertexCount, star);
    const bool sparkle = sel->m_DrawMode == ContSetting::DrawMode::Both;
    m_Mat->SetFloat(ids().beadScale, sparkle ? SPARKLE_SCALE : 1.f);
    m_Mat->SetFloat(ids().sparkleGlint, sparkle ? SPARKLE_GLINT : 0.f);
    if (sel->m_DrawMode != ContSetting::DrawMode::Surface)
        drawShapes(cmd, m, pass, vertexCount, star, direct ? SOLVER_DEPTH_BANDS : 1);

    if (sel->m_UseGlare && sAllowGlare) {
        m_Mat->SetFloat(ids().glarePw, sel->m_GlarePw);
        m_Mat->SetFloat(ids().glareSz, sel->m_GlareSz);
        const int glareCount = n * GLARE_VERTS;
        if (const pf::VertexBuffer* glare = _glBuf.glareVertices())
            cmd.DrawProcedural(m, m_Mat.get(), drawGlare, pf::MeshTopology::Triangles, glareCount, *glare);
        else
            cmd.DrawProcedural(m, m_Mat.get(), drawGlare, pf::MeshTopology::Triangles, glareCount, 1,
                               _subset.Glare(n));
    }
    // A liquid look added the trail with its surface.
    if (_wake.hasTarget() && sel->m_WakePw > 0.f && !liquid) _wake.Composite(cmd);
}

// The frame's splats into the trail, once a frame, before the beads (the trail goes on top of
// them after). Splat strength and fade both follow the game time since the last drawn frame.
void DrawPtcl::drawWakeSplats(pf::CommandBuffer& cmd, const ContSetting& sel, const pf::Mat4& m,
                              int vertexCount, bool star) {
    if (!(sel.m_WakePw > 0.f) || vertexCount <= 0) return;
    const float dt = _renderDeltaTime;
    const float fade = sel.m_WakeTime > 0.f ? std::exp(-dt / sel.m_WakeTime) : 0.f;
    if (!_wake.BeginSplats(cmd, _sceneSize, fade, pf::Time::frameCount())) return;
    const Ids& id = ids();
    // Splatted every frame at full speed, a pixel's trail settles at m_WakePw.
    const float splat = sel.m_WakeTime > 0.f ? sel.m_WakePw * (1.f - fade) : sel.m_WakePw;
    m_Mat->SetVector(id.wakeParams, pf::Vec4(splat, WAKE_SPEED_START, WAKE_SPEED_FULL, sel.m_WakeSz));
    const pf::Rgba& c = sel.m_WakeColor;
    const pf::Vec4 lin = ContLinearColor(c);
    m_Mat->SetVector(id.wakeColor, pf::Vec4(lin.x, lin.y, lin.z, c.a));
    m_Mat->SetFloat(id.wakeSmear, dt);
    _wake.DrawTouches(cmd, PtclTchCtrler::ST(), dt, TouchLightOf(sel), sel.m_WakePw);
    drawShapes(cmd, m, drawWake, vertexCount, star, 1);
    cmd.SetRenderTarget(pf::RenderTargetId::CameraColor());
}

// The beads summed into the liquid field, then the liquid onto the scene, before the beads.
bool DrawPtcl::drawSurface(pf::CommandBuffer& cmd, const ContSetting& sel, const pf::Mat4& m, int vertexCount,
                           bool star) {
    if (vertexCount <= 0 || !_surface.BeginField(cmd, _sceneSize)) return false;
    m_Mat->SetFloat(ids().fieldSz, sel.m_SurfaceSz);
    drawShapes(cmd, m, drawField, vertexCount, star, 1);
    cmd.SetRenderTarget(pf::RenderTargetId::CameraColor());
    const pf::Vec4 lin = ContLinearColor(sel.m_SurfaceColor);
    _surface.Composite(cmd, sel.m_WakePw > 0.f ? _wake.texture() : nullptr, sel.m_SurfaceAlpha,
                       pf::Vec4(lin.x, lin.y, lin.z, sel.m_SurfaceColor.a));
    return true;
}

void DrawPtcl::drawShapes(pf::CommandBuffer& cmd, const pf::Mat4& m, int pass, int vertexCount, bool star,
                          int instances) {
    if (const pf::VertexBuffer* corners = _glBuf.shapeVertices())
        cmd.DrawProcedural(m, m_Mat.get(), pass, pf::MeshTopology::Triangles, vertexCount, *corners);
    else
        cmd.DrawProcedural(m, m_Mat.get(), pass, pf::MeshTopology::Triangles, vertexCount, instances,
                           _subset.Shapes(vertexCount / (star ? STAR_VERTS : PENTAGON_VERTS), star));
}
