/*
 * Attaches the drawing and quality components to an already built fluid scene, and can build that
 * scene as well from a small config. Whatever the scene lacks, a root or a camera, leaves the
 * matching pointers null in the returned parts. The components belong to their game objects; the
 * parts only point at them.
 */
#include "render/render_scene.h"

#include "contents/content_json.h"
#include "contents/content_m.h"
#include "fluid/fluid_scene.h"
#include "platform/compute/compute_device.h"
#include "platform/gfx/camera.h"
#include "platform/scene/game_object.h"
#include "render/cam_fov_ctrler.h"
#include "render/draw_ptcl.h"
#include "render/fps_m.h"
#include "render/quality_m.h"

RenderSceneParts AddRenderComponents(const FluidScene& scene) {
    RenderSceneParts parts;
    parts.fluid = scene.fluid;
    parts.content = scene.content;
    if (scene.root) {
        parts.drawPtcl = scene.root->AddComponent<DrawPtcl>();
        parts.drawPtcl->m_FluidSPH = scene.fluid;
        parts.drawPtcl->m_Mat = DrawPtcl::CreateMaterial();
    }
    if (scene.camera) parts.camFov = scene.camera->gameObject()->AddComponent<CamFovCtrler>();
    return parts;
}

QualityParts AddQualityComponents(const FluidScene& scene) {
    QualityParts parts;
    if (!scene.root) return parts;
    parts.fps = scene.root->AddComponent<FpsM>();
    parts.quality = scene.root->AddComponent<QualityM>();
    return parts;
}

RenderSceneParts BuildLookScene(const LookSceneConfig& cfg) {
    if (cfg.threads >= 0) pf::ComputeDevice::SetThreadCount(cfg.threads);
    // Set before BuildFluidScene runs below, so that the content is already chosen when the scene
    // is made.
    ContentM::s_fallbackLastContID = cfg.content;
    FluidSceneConfig sc;
    switch (cfg.particles) {
        case 4096:
            sc.particles = EnumParticleCnt::NUM_4K;
            break;
        case 16384:
            sc.particles = EnumParticleCnt::NUM_16K;
            break;
        case 32768:
            sc.particles = EnumParticleCnt::NUM_32K;
            break;
        // 8192 lands here, and so does any count without a case of its own.
        default:
            sc.particles = EnumParticleCnt::NUM_8K;
            break;
    }
    return AddRenderComponents(BuildFluidScene(nullptr, sc));
}

std::vector<std::string> ShippedContentIds() {
    std::vector<std::string> ids;
    // Only the copied ids outlive the list; if it cannot be loaded the result is empty.
    if (auto list = LoadBuiltinContentPackList())
        for (ContSetting* cs : list->GetAllContSettings()) ids.push_back(cs->ID());
    return ids;
}
