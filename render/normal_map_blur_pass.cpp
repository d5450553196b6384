/*
 * Records the frosted blur into a command buffer for each camera whose blended effect is active.
 * The feature enqueues its single pass with the camera colour as both source and destination;
 * Execute reads the effect's values, and render picks a one-step blur or the shrunken Gaussian by
 * the radius in pixels. Setup must come before the pass is executed, as it fixes the targets that
 * render and renderSmooth use.
 */
#include "render/normal_map_blur_pass.h"

#include "platform/gfx/camera_data.h"
#include "platform/gfx/material.h"
#include "platform/gfx/render_context.h"
#include "render/normal_map.h"
#include "render/normal_map_blur_post_effect.h"
#include "screen/sc_size_m.h"

#include <algorithm>

int NormalMapBlurPass::k_BlurAmtId() {
    static const int id = pf::Shader::PropertyToID("_BlurAmt");
    return id;
}

int NormalMapBlurPass::k_NormalMapSzId() {
    static const int id = pf::Shader::PropertyToID("_NormalMapSz");
    return id;
}

NormalMapBlurPass::NormalMapBlurPass(pf::RenderPassEvent evt, pf::Material* mat)
    : pf::RenderPass(evt), _mat(mat) {
}

void NormalMapBlurPass::Setup(pf::RenderTargetId src, pf::RenderTargetId dst) {
    _passSrc = std::move(src);
    _passDst = std::move(dst);
}

// For 1080 x 2400 and size 1 the root is about 1610, which gives (0.67, 1.49): scaled by that, the
// map repeats every 1610 pixels both across and down. The negated tests also turn NaN away, and a
// screen without a size gives zeros instead of a division by zero.
pf::Vec4 NormalMapBlurPass::NormalMapSzFor(float sqrtPixels, float w, float h, float size) {
    if (!(w > 0.f) || !(h > 0.f)) return pf::Vec4(0.f);
    return {sqrtPixels * size / h, sqrtPixels * size / w, 0.f, 0.f};
}

void NormalMapBlurPass::Execute(pf::RenderContext& ctx, const pf::CameraData& camera) {
    if (!k_EnableByQualityM || !camera.postProcessing || !_mat) return;
    const pf::CustomEffectSettings* blended = ctx.post().FindCustom(NormalMapBlurPostEffect::k_Name);
    if (!blended) return;
    // These are the values blended for this frame, not those of a single profile, so a fade of
    // blurAmt is followed frame by frame.
    const NormalMapBlurPostEffect effect = NormalMapBlurPostEffect::From(*blended);
    if (!effect.IsActive()) return;

    pf::CommandBuffer* cmd = pf::CommandBufferPool::Get(k_RenderTag);
    render(*cmd, ctx, effect.blurAmt, effect.NormalMapSz);
    ctx.ExecuteCommandBuffer(*cmd);
    pf::CommandBufferPool::Release(cmd);
}

// Gives 1 below 10 pixels, 2 from 10 and 4 from 40. On a target 2400 high, blurAmt 1 is a radius
// of 12 pixels and shrinks by 2, while blurAmt 4 is 48 pixels and shrinks by 4.
int NormalMapBlurPass::SmoothShrink(float radiusPx) {
    if (radiusPx < SMOOTH_MIN_RADIUS_PX) return 1;
    return radiusPx >= 4.f * SMOOTH_MIN_RADIUS_PX ? 4 : 2;
}

void NormalMapBlurPass::render(pf::CommandBuffer& cmd, pf::RenderContext& ctx, float blurAmt, float mapSz) {
    _mat->SetFloat(k_BlurAmtId(), blurAmt * 0.005f);
    _mat->SetVector(k_NormalMapSzId(),
                    NormalMapSzFor(ScSizeM::SqrtScrnPixels, ScSizeM::ScrnW, ScSizeM::ScrnH, mapSz));

    // Here the scene is both read and written, which one draw can't do on the same target, so the
    // result takes a detour through a temporary one.
    if (_passDst.kind == pf::RenderTargetId::Kind::CameraColor) {
        pf::RenderTargetDesc desc = ctx.cameraTargetDesc();
        desc.depth = false;
        const int shrink = SmoothShrink(blurAmt * 0.005f * static_cast<float>(desc.height));
        if (shrink > 1) {
            renderSmooth(cmd, desc, blurAmt * 0.005f, shrink);
            return;
        }
        static const int tempId = pf::Shader::PropertyToID(k_TempName);
        desc.filter = pf::FilterMode::Bilinear;
        cmd.GetTemporaryRT(tempId, desc);
        cmd.Blit(_passSrc, pf::RenderTargetId::Temporary(tempId), _mat, PASS_BLUR);
        // The feature sets source and destination to the same camera colour, so copying back to
        // _passSrc is what reaches the destination.
        cmd.Blit(pf::RenderTargetId::Temporary(tempId), _passSrc, nullptr, 0);
        cmd.ReleaseTemporaryRT(tempId);
    } else {
        cmd.Blit(_passSrc, _passDst, _mat, PASS_BLUR);
    }
}

// A strong blur: shrink, a Gaussian across and down at the small size, then back through the
// normal map's bend. Sampled with linear filtering throughout, so the backdrop has no steps.
void NormalMapBlurPass::renderSmooth(pf::CommandBuffer& cmd, pf::RenderTargetDesc desc, float blurFrac,
                                     int shrink) {
    static const int idA = pf::Shader::PropertyToID("_BlurSmallA");
    static const int idB = pf::Shader::PropertyToID("_BlurSmallB");
    static const int idDir = pf::Shader::PropertyToID("_BlurDir");
    static const int idDown = pf::Shader::PropertyToID("_DownStep");
    // Taken before desc.height is overwritten, because the radius is a fraction of the full
    // height.
    const float fullH = static_cast<float>(desc.height);
    // A tiny target could shrink to 0, which is no valid size and would also be a divisor below.
    desc.width = std::max(1, desc.width / shrink);
    desc.height = std::max(1, desc.height / shrink);
    desc.filter = pf::FilterMode::Bilinear;
    const pf::RenderTargetId a = pf::RenderTargetId::Temporary(idA), b = pf::RenderTargetId::Temporary(idB);
    cmd.GetTemporaryRT(idA, desc);
    cmd.GetTemporaryRT(idB, desc);
    cmd.SetGlobalFloat(idDown, static_cast<float>(shrink));
    cmd.Blit(_passSrc, a, _mat, PASS_DOWN);
    // The radius in small texels, covered by the Gaussian's taps on each side (2 sigma).
    const float radius = blurFrac * fullH / static_cast<float>(shrink);
    // Spreads the taps over the radius. At full height 2400 with blurFrac 0.02 and shrink 4, the
    // radius is 48 / 4 = 12 small texels and the taps lie 1 texel apart.
    const float step = radius / static_cast<float>(GAUSS_HALF_TAPS);
    // The step is turned from texels into a share of the width here and of the height below. The
    // direction is set between the blits, so each Gaussian draw sees its own.
    cmd.SetGlobalVector(idDir, {step / static_cast<float>(desc.width), 0.f, 0.f, 0.f});
    cmd.Blit(a, b, _mat, PASS_GAUSS);
    cmd.SetGlobalVector(idDir, {0.f, step / static_cast<float>(desc.height), 0.f, 0.f});
    cmd.Blit(b, a, _mat, PASS_GAUSS);
    // After the two Gaussian draws the result is back in a, which is why a is the one drawn to the
    // scene.
    cmd.Blit(a, _passSrc, _mat, PASS_REFRACT);
    cmd.ReleaseTemporaryRT(idA);
    cmd.ReleaseTemporaryRT(idB);
}

// The pass gets a raw pointer to the material that m_Settings owns, so m_Settings has to stay
// declared before _pass, and a material swapped in later doesn't reach the pass.
NormalMapBlurRenderFeature::NormalMapBlurRenderFeature(Settings settings)
    : m_Settings(std::move(settings)), _pass(m_Settings.m_Event, m_Settings.m_Mat.get()) {
    SetName("NormalMapBlur PostProcess");
}

void NormalMapBlurRenderFeature::AddRenderPasses(pf::RenderPassQueue& queue, const pf::CameraData&) {
    // Copied each time, so a change to m_Event after construction still takes effect.
    _pass.renderPassEvent = m_Settings.m_Event;
    _pass.Setup(pf::RenderTargetId::CameraColor(), pf::RenderTargetId::CameraColor());
    queue.EnqueuePass(&_pass);
}

std::shared_ptr<pf::Material> NormalMapBlurRenderFeature::CreateMaterial() {
    auto mat =
        std::make_shared<pf::Material>(pf::ShaderLibrary::Default().Find("normal_map_blur"), "NormalMapBlur");
    // Call this with a graphics device current: without one the normal map is null.
    mat->SetTexture("_NormalMap", FrostNormalMapTexture());
    return mat;
}
