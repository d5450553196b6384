#pragma once
// Builds the fluid's managers on the main scene's "Root" object, the same way for the program, the
// tests and the benchmarks: ScSizeM, GyroM, PtclFlowVal, PtclTchCtrler, NeighborSearch, FluidSPH,
// PtclDataRotation, PtclGenerator, ContentM, AutoTapCtrler, and a child "Main Camera" with the
// scene camera. The first frame after building raises the size events, which make the buffers and
// the first particles. Call inside a scene builder (or with the engine initialised); main thread.
#include "fluid/fluid_sph.h"

#include <memory>

class AutoTapCtrler;
class ContentM;
class ContentPackList;
class GyroM;
class NeighborSearch;
class PtclDataRotation;
class PtclFlowVal;
class PtclGenerator;
class PtclTchCtrler;
class ScSizeM;
namespace pf {
class Camera;
class GameObject;
struct PostProfile;
}  // namespace pf

struct FluidSceneConfig {
    EnumParticleCnt particles = EnumParticleCnt::NUM_8K;
    std::shared_ptr<ContentPackList> contents;    // nullptr: the shipped packs
    std::shared_ptr<pf::PostProfile> postProfile;  // nullptr: a fresh profile
    bool camera = true;                            // add the "Main Camera" child
};

struct FluidScene {
    pf::GameObject* root = nullptr;
    ScSizeM* scSize = nullptr;
    GyroM* gyro = nullptr;
    PtclFlowVal* flow = nullptr;
    PtclTchCtrler* tch = nullptr;
    NeighborSearch* neighborSearch = nullptr;
    FluidSPH* fluid = nullptr;
    PtclDataRotation* rotation = nullptr;
    PtclGenerator* generator = nullptr;
    ContentM* content = nullptr;
    AutoTapCtrler* autoTap = nullptr;
    pf::Camera* camera = nullptr;
    std::shared_ptr<pf::PostProfile> postProfile;
};

// `root` nullptr: a new object "Root" tagged "Root" is made. An existing root gets the tag.
FluidScene BuildFluidScene(pf::GameObject* root, const FluidSceneConfig& cfg = {});
