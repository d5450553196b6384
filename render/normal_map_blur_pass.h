#pragma once
// The frosted-glass blur pass and the pipeline feature that sets it up for every camera.
//
// Per camera the pass does nothing while the draw quality forbids it (k_EnableByQualityM), the
// camera has post-processing off, or the blended NormalMapBlurPostEffect of the frame is
// missing or at amount 0. A small blur (the content's resting frost) runs the scene through pass 0
// of the blur material: with the camera target as destination (the feature's set-up) via the
// temporary colour target "_TempColorText" and a plain copy back, else straight from source to
// destination. A strong one (a menu's backdrop) shrinks the scene, blurs it with a separable
// Gaussian and draws it back through the normal map's bend, so the backdrop is smooth.
// Parameters: "_BlurAmt" = blurAmt × 0.005; "_NormalMapSz" = (S × size / ScrnH,
// S × size / ScrnW, 0, 0) with S the square root of the screen's pixel count, which keeps the
// map's texels square and its on-screen size the same on any screen.
//
// The material belongs to the feature's settings and must outlive the pass. Main thread only.
#include "platform/gfx/command_buffer.h"
#include "platform/gfx/render_feature.h"
#include "platform/gfx/render_target.h"

#include <memory>

namespace pf {
class Material;
class Texture;
}  // namespace pf

class NormalMapBlurPass : public pf::RenderPass {
public:
    static inline bool k_EnableByQualityM = true;
    static constexpr const char* k_RenderTag = "Render NormalMapBlur Effects";
    static constexpr const char* k_TempName = "_TempColorText";
    // Material passes (in shaders/glsl/normal_map_blur.glsl).
    static constexpr int PASS_BLUR = 0, PASS_DOWN = 1, PASS_GAUSS = 2, PASS_REFRACT = 3;
    static constexpr int GAUSS_HALF_TAPS = 12;
    // Radii of at least this many screen pixels are blurred at a smaller size (2x, or 4x from 4
    // times this), with a Gaussian; smaller ones in one pass at full size.
    static constexpr float SMOOTH_MIN_RADIUS_PX = 10.f;
    static int SmoothShrink(float radiusPx);
    static int k_BlurAmtId();
    static int k_NormalMapSzId();

    NormalMapBlurPass(pf::RenderPassEvent evt, pf::Material* mat);
    void Setup(pf::RenderTargetId src, pf::RenderTargetId dst);
    void Execute(pf::RenderContext& ctx, const pf::CameraData& camera) override;

    // "_NormalMapSz" for a screen of w × h pixels and a map size.
    static pf::Vec4 NormalMapSzFor(float sqrtPixels, float w, float h, float size);

private:
    void render(pf::CommandBuffer& cmd, pf::RenderContext& ctx, float blurAmt, float mapSz);
    void renderSmooth(pf::CommandBuffer& cmd, pf::RenderTargetDesc desc, float blurFrac, int shrink);

    pf::Material* _mat;
    pf::RenderTargetId _passSrc = pf::RenderTargetId::CameraColor();
    pf::RenderTargetId _passDst = pf::RenderTargetId::CameraColor();
};

class NormalMapBlurRenderFeature : public pf::RenderFeature {
public:
    struct Settings {
        pf::RenderPassEvent m_Event = pf::RenderPassEvent::BeforePostProcessing;
        std::shared_ptr<pf::Material> m_Mat;
    };

    explicit NormalMapBlurRenderFeature(Settings settings);
    void AddRenderPasses(pf::RenderPassQueue& queue, const pf::CameraData& camera) override;

    // The shipped blur material with the generated normal map bound.
    static std::shared_ptr<pf::Material> CreateMaterial();

    Settings m_Settings;

private:
    NormalMapBlurPass _pass;
};
