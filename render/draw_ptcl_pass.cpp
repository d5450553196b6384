/*
 * Records the particle draw into a pooled command buffer for each camera, submits it, then hands
 * the buffer back to the pool.
 */
#include "render/draw_ptcl_pass.h"

#include "platform/gfx/command_buffer.h"
#include "platform/gfx/render_context.h"
#include "platform/gfx/render_target.h"
#include "render/draw_ptcl.h"

void DrawPtclPass::Execute(pf::RenderContext& ctx, const pf::CameraData& camera) {
    DrawPtcl* drawer = DrawPtcl::ST();
    if (!drawer) return;
    pf::CommandBuffer* cmd = pf::CommandBufferPool::Get(k_RenderTag);
    const pf::RenderTargetDesc scene = ctx.cameraTargetDesc();
    // Set before Draw, which passes this size on when it begins the wake and liquid targets.
    drawer->SetSceneSize({scene.width, scene.height});
    drawer->Draw(*cmd, camera);
    ctx.ExecuteCommandBuffer(*cmd);
    pf::CommandBufferPool::Release(cmd);
}

DrawPtclRenderFeature::DrawPtclRenderFeature() : DrawPtclRenderFeature(Settings{}) {
}

DrawPtclRenderFeature::DrawPtclRenderFeature(Settings settings)
    : m_Settings(settings), _pass(settings.m_Event) {
    SetName("DrawPtcl");
}

void DrawPtclRenderFeature::AddRenderPasses(pf::RenderPassQueue& queue, const pf::CameraData&) {
    // Copied at each enqueue, so a later change to the public m_Settings still takes effect.
    _pass.renderPassEvent = m_Settings.m_Event;
    queue.EnqueuePass(&_pass);
}
