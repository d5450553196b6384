// The camera component: which camera is main, and the view it hands to the pipeline.
#include "platform/gfx/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

using namespace pf;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Init(); }
    void TearDown() override {
        // The chosen camera is static state, so it is cleared before the engine that holds its
        // object shuts down.
        Camera::SetMain(nullptr);
        Engine::Shutdown();
    }
    static Camera* MakeCamera(const char* name) { return GameObject::Create(name)->AddComponent<Camera>(); }
};

TEST_F(CameraTest, MainIsTheFirstEnabledOrTheChosenOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* a = MakeCamera("A");
    Camera* b = MakeCamera("B");
    EXPECT_EQ(Camera::main(), a);
    Camera::SetMain(b);
    EXPECT_EQ(Camera::main(), b);
    b->SetEnabled(false);  // a chosen camera that is off does not count
    EXPECT_EQ(Camera::main(), a);
    b->SetEnabled(true);
    // Deactivating the object rules its camera out although the component itself stays enabled.
    // With the choice cleared on the next line, the search passes over a and finds b.
    a->gameObject()->SetActive(false);
    Camera::SetMain(nullptr);
    EXPECT_EQ(Camera::main(), b);
    Object::DestroyImmediate(b->gameObject());
    EXPECT_EQ(Camera::main(), nullptr) << "a destroyed camera is never handed out";
    std::vector<Camera*> all;
    // Camera a still exists here, but its object is inactive, so the list leaves it out as well.
    Camera::allCameras(all);
    EXPECT_TRUE(all.empty());
}

TEST_F(CameraTest, DataFollowsTheTransformAndSettings) {
    Camera* cam = MakeCamera("Main");
    cam->transform()->SetPosition(Vec3(1, 2, 10));
    cam->transform()->SetLocalScale(Vec3(3, 3, 3));  // ignored by the view
    cam->SetBackgroundColor({0.1f, 0.2f, 0.3f, 1});
    cam->SetFieldOfView(40.f);
    cam->SetRenderPostProcessing(false);
    CameraData d = cam->MakeData(0.5f);
    EXPECT_EQ(d.name, "Main");
    EXPECT_EQ(d.backgroundColor, Rgba(0.1f, 0.2f, 0.3f, 1));
    EXPECT_FALSE(d.postProcessing);
    // The view moves the camera's own position to the origin, hence a length near 0.
    const Vec4 eye = d.view * Vec4(1, 2, 10, 1);
    EXPECT_NEAR(glm::length(Vec3(eye)), 0.f, 1e-5f);
    // This point lies ten units down -Z from the camera, so after the divide by w it falls on the
    // centre of the screen.
    const Vec4 ahead = d.projection * d.view * Vec4(1, 2, 0, 1);  // the point the camera looks at
    EXPECT_NEAR(ahead.x / ahead.w, 0.f, 1e-5f);
    EXPECT_NEAR(ahead.y / ahead.w, 0.f, 1e-5f);
    // An exact match: the field of view is stored in degrees and is the vertical angle, and 0.5 is
    // width over height.
    EXPECT_EQ(d.projection, glm::perspective(glm::radians(40.f), 0.5f, cam->nearClip(), cam->farClip()));

    cam->SetRendering(false);
    std::vector<CameraData> out;
    CollectCameraData(0.5f, out);
    EXPECT_TRUE(out.empty()) << "a stopped camera draws no scene";
}

}  // namespace
