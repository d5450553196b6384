/*
 * Adds the fluid's components to one root object in a fixed sequence and returns pointers to them
 * in a FluidScene. Settings from the config are written onto the components directly after each is
 * added, in time for the size events of the first frame. The solver, the content manager and the
 * returned struct are linked here by handles and a shared post profile.
 */
#include "fluid/fluid_scene.h"

#include "contents/content_m.h"
#include "core/ston_base.h"
#include "fluid/auto_tap_ctrler.h"
#include "fluid/neighbor_search.h"
#include "fluid/ptcl_data_rotation.h"
#include "fluid/ptcl_generator.h"
#include "fluid/ptcl_tch_ctrler.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/post_profile.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "screen/gyro_m.h"
#include "screen/ptcl_flow_val.h"
#include "screen/sc_size_m.h"

FluidScene BuildFluidScene(pf::GameObject* root, const FluidSceneConfig& cfg) {
    FluidScene s;
    if (!root) root = pf::GameObject::Create("Root");
    root->SetTag(StonBase::ROOT_TAG);
    s.root = root;
    // Made before the content manager is added, so that the caller and ContentM work on one and
    // the same profile, which is never null in the result.
    s.postProfile = cfg.postProfile ? cfg.postProfile : std::make_shared<pf::PostProfile>();

    if (cfg.camera) {
        pf::GameObject* camObj = pf::GameObject::Create("Main Camera", root);
        camObj->transform()->SetLocalPosition({0.f, 0.f, 10.f});
        s.camera = camObj->AddComponent<pf::Camera>();
    }

    // Order matters only where a later component reads an earlier one while it is created; the
    // size events that wire everything together come with the first frame.
    s.scSize = root->AddComponent<ScSizeM>();
    s.gyro = root->AddComponent<GyroM>();
    s.flow = root->AddComponent<PtclFlowVal>();
    s.tch = root->AddComponent<PtclTchCtrler>();
    s.neighborSearch = root->AddComponent<NeighborSearch>();
    s.fluid = root->AddComponent<FluidSPH>();
    // ResetBuffers reads this when a size event arrives, so setting it after AddComponent is early
    // enough.
    s.fluid->m_PtclCntEnum = cfg.particles;
    // Without this handle Step returns before it simulates anything.
    s.fluid->m_NeiborSearch = s.neighborSearch;
    s.rotation = root->AddComponent<PtclDataRotation>();
    s.generator = root->AddComponent<PtclGenerator>();
    s.content = root->AddComponent<ContentM>();
    s.content->m_PostProcess = s.postProfile;
    if (s.camera) s.content->m_Cam = s.camera;
    if (cfg.contents) s.content->SetContentList(cfg.contents);
    s.autoTap = root->AddComponent<AutoTapCtrler>();
    return s;
}
