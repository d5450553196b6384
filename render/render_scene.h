#pragma once
// The drawing parts of the main scene, added to a built fluid scene: the particle drawer on the
// root (with the shipped particle material, drawing the scene's solver) and the field-of-view
// fitter on the scene camera. Call inside the scene builder, after BuildFluidScene; needs no GL.
//
// BuildLookScene is the whole main scene without menus, for tools, tests and benchmarks: the
// fluid scene (with the given content selected first) plus these parts. The engine must be
// running and the screen known (a virtual device installed).
#include <string>
#include <vector>

struct FluidScene;
class DrawPtcl;
class CamFovCtrler;
class FluidSPH;
class ContentM;

struct RenderSceneParts {
    DrawPtcl* drawPtcl = nullptr;
    CamFovCtrler* camFov = nullptr;  // null when the scene has no camera
    FluidSPH* fluid = nullptr;
    ContentM* content = nullptr;
};

RenderSceneParts AddRenderComponents(const FluidScene& scene);

// The draw-quality manager and its frame-rate meter on the root (the program's main scene; tools
// and benchmarks leave them out so that nothing changes their render scale).
class QualityM;
class FpsM;
struct QualityParts {
    QualityM* quality = nullptr;
    FpsM* fps = nullptr;
};
QualityParts AddQualityComponents(const FluidScene& scene);

struct LookSceneConfig {
    int particles = 8192;  // 4096, 8192, 16384 or 32768
    std::string content;   // id of the content shown first; "" = the first content
    int threads = -1;      // compute worker threads; negative leaves them as they are
};
RenderSceneParts BuildLookScene(const LookSceneConfig& cfg);

// The ids of every shipped content, in menu order.
std::vector<std::string> ShippedContentIds();
