#pragma once
// The particle pass and the pipeline feature that enqueues it for every camera.
// The pass runs just before post-processing by default; when it draws depends only on whether
// a DrawPtcl exists (DrawPtcl::ST). Both are owned by whoever sets up the pipeline and must be
// removed from it before they are destroyed. Main thread only.
#include "platform/gfx/render_feature.h"

class DrawPtclPass : public pf::RenderPass {
public:
    static constexpr const char* k_RenderTag = "RenderDrawPtcl";

    explicit DrawPtclPass(pf::RenderPassEvent evt = pf::RenderPassEvent::BeforePostProcessing)
        : pf::RenderPass(evt) {}
    void Execute(pf::RenderContext& ctx, const pf::CameraData& camera) override;
};

class DrawPtclRenderFeature : public pf::RenderFeature {
public:
    struct Settings {
        pf::RenderPassEvent m_Event = pf::RenderPassEvent::BeforePostProcessing;
    };

    DrawPtclRenderFeature();
    explicit DrawPtclRenderFeature(Settings settings);
    void AddRenderPasses(pf::RenderPassQueue& queue, const pf::CameraData& camera) override;

    Settings m_Settings;

private:
    DrawPtclPass _pass;
};
