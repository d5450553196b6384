// The camera's field of view follows the simulation area's height.
#include "core/ston_base.h"
#include "platform/gfx/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "render/cam_fov_ctrler.h"
#include "screen/sc_size_m.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pf;

namespace {

// Checks that a CamFovCtrler sets its camera's angle so that ScSizeM::ViewAreaH units just fit at
// the camera's distance. The fitter runs when it is added and again when the size event is raised,
// so the metrics must be written before either. The ScSizeM statics outlive a test and are reset
// on both sides of it.
class CamFov : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Init({});
        ScSizeM::ResetStatics();
        ScSizeM::OK = true;
        ScSizeM::ViewAreaH = 37.26780f;  // 1080 x 2400
    }
    void TearDown() override {
        Engine::Shutdown();
        ScSizeM::ResetStatics();
    }
    Camera* MakeCamera(Vec3 pos) {
        GameObject* go = GameObject::Create("Main Camera");
        go->transform()->SetPosition(pos);
        Camera* cam = go->AddComponent<Camera>();
        // Set before the fitter is added, because adding it can change the angle at once. A result
        // that is still 60 means no fit was made.
        cam->SetFieldOfView(60.f);
        go->AddComponent<CamFovCtrler>();
        return cam;
    }
    // Half the height over the distance gives half the angle: 37.2678 at 10 is 2 * atan(1.863),
    // about 123.6 degrees.
    static float FovFor(float viewH, float d) { return 2.f * std::atan(viewH * 0.5f / d) * 57.29578f; }
};

TEST_F(CamFov, FitsAtOnceWhenEnabledAndOnEverySizeChange) {
    Camera* cam = MakeCamera({0.f, 0.f, 10.f});
    EXPECT_NEAR(cam->fieldOfView(), FovFor(37.2678f, 10.f), 1e-3f);
    ScSizeM::ViewAreaH = 16.66667f;  // turned to landscape
    ScSizeM::EventScrnSizeChanged2().Invoke();
    EXPECT_NEAR(cam->fieldOfView(), FovFor(16.66667f, 10.f), 1e-3f);
}

TEST_F(CamFov, KeepsTheViewWhenTheAngleWouldBeTooSmallOrUndefined) {
    struct Case {
        const char* name;
        Vec3 pos;
    } cases[] = {{"far away: 1 degree or less", {0.f, 0.f, 5000.f}}, {"at the origin", {0.f, 0.f, 0.f}}};
    // At 5000 the angle would be about 0.43 degrees; at the origin the distance is zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(MakeCamera(c.pos)->fieldOfView(), 60.f);
    }
}

TEST_F(CamFov, WaitsForValidMetricsAndStopsListeningWhenDestroyed) {
    ScSizeM::OK = false;
    // The fitter must subscribe even while OK is false, or the event below could not reach it.
    Camera* cam = MakeCamera({0.f, 0.f, 10.f});
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 60.f);
    ScSizeM::OK = true;
    ScSizeM::EventScrnSizeChanged2().Invoke();
    EXPECT_NEAR(cam->fieldOfView(), FovFor(37.2678f, 10.f), 1e-3f);
    Object::DestroyImmediate(cam->gameObject());
    ScSizeM::EventScrnSizeChanged2().Invoke();  // must not reach the destroyed fitter
}

}  // namespace
