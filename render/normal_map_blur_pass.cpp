#include "render/normal_map_blur_pass.h"

#include "platform/gfx/camera_data.h"
#include "platform/gfx/material.h"
#include "platform/gfx/render_context.h"
#include "render/normal_map.h"
#include "render/normal_map_blur_post_effect.h"
#include "screen/sc_size_m.h"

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

pf::Vec4 NormalMapBlurPass::NormalMapSzFor(float sqrtPixels, float w, float h, float size) {
    if (!(w > 0.f) || !(h > 0.f)) return pf::Vec4(0.f);
    return {sqrtPixels * size / h, sqrtPixels * size / w, 0.f, 0.f};
}

void NormalMapBlurPass::Execute(pf::RenderContext& ctx, const pf::CameraData& camera) {
    if (!k_EnableByQualityM || !camera.postProcessing || !_mat) return;
    const pf::CustomEffectSettings* blended = ctx.post().FindCustom(NormalMapBlurPostEffect::k_Name);
    if (!blended) return;
    const NormalMapBlurPostEffect effect = NormalMapBlurPostEffect::From(*blended);
    if (!effect.IsActive()) return;

    pf::CommandBuffer* cmd = pf::CommandBufferPool::Get(k_RenderTag);
    render(*cmd, ctx, effect.blurAmt, effect.NormalMapSz);
    ctx.ExecuteCommandBuffer(*cmd);
    pf::CommandBufferPool::Release(cmd);
}

void NormalMapBlurPass::render(pf::CommandBuffer& cmd, pf::RenderContext& ctx, float blurAmt, float mapSz) {
    _mat->SetFloat(k_BlurAmtId(), blurAmt * 0.005f);
    _mat->SetVector(k_NormalMapSzId(),
                    NormalMapSzFor(ScSizeM::SqrtScrnPixels, ScSizeM::ScrnW, ScSizeM::ScrnH, mapSz));

    if (_passDst.kind == pf::RenderTargetId::Kind::CameraColor) {
        static const int tempId = pf::Shader::PropertyToID(k_TempName);
        pf::RenderTargetDesc desc = ctx.cameraTargetDesc();
        desc.depth = false;
        desc.filter = pf::FilterMode::Point;
        cmd.GetTemporaryRT(tempId, desc);
        cmd.Blit(_passSrc, pf::RenderTargetId::Temporary(tempId), _mat, 0);
        cmd.Blit(pf::RenderTargetId::Temporary(tempId), _passSrc, nullptr, 0);
        cmd.ReleaseTemporaryRT(tempId);
    } else {
        cmd.Blit(_passSrc, _passDst, _mat, 0);
    }
}

NormalMapBlurRenderFeature::NormalMapBlurRenderFeature(Settings settings)
    : m_Settings(std::move(settings)), _pass(m_Settings.m_Event, m_Settings.m_Mat.get()) {
    SetName("NormalMapBlur PostProcess");
}

void NormalMapBlurRenderFeature::AddRenderPasses(pf::RenderPassQueue& queue, const pf::CameraData&) {
    _pass.renderPassEvent = m_Settings.m_Event;
    _pass.Setup(pf::RenderTargetId::CameraColor(), pf::RenderTargetId::CameraColor());
    queue.EnqueuePass(&_pass);
}

std::shared_ptr<pf::Material> NormalMapBlurRenderFeature::CreateMaterial() {
    auto mat =
        std::make_shared<pf::Material>(pf::ShaderLibrary::Default().Find("normal_map_blur"), "NormalMapBlur");
    mat->SetTexture("_NormalMap", FrostNormalMapTexture());
    return mat;
}
