// What the particle drawing puts on a headless screen.
#include "render_fixture.h"

#include "platform/gfx/gfx_device.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/gfx/screenshot.h"
#include "render/draw_ptcl_pass.h"
#include "render/normal_map_blur_pass.h"
#include "render/normal_map_blur_post_effect.h"
#include "screen/sc_size_m.h"
#include "support/test_gl.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <array>

using namespace pf;

namespace {

constexpr int kW = 90, kH = 200;
constexpr float kHalfH = 10.f, kHalfW = kHalfH * kW / kH;

class DrawPtclPixels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_device =
            GfxDevice::Create({.headless = true, .width = kW, .height = kH, .es = TestWantsGles()}, &s_error);
    }
    static void TearDownTestSuite() { s_device.reset(); }
    void SetUp() override {
        if (!s_device) GTEST_SKIP() << "no headless GL: " << s_error;
    }
    void TearDown() override {
        if (s_device) EXPECT_EQ(s_device->DrainErrors(), 0);
    }

    // One engine frame and one rendered frame of the scene with an orthographic camera over
    // the simulation units.
    Image Render(DrawScene& scene, Rgba bg, float renderScale = 1.f, DrawList* list = nullptr) {
        (void)scene;
        Engine::Step();
        RenderPipeline pipe(s_device.get());
        pipe.SetRenderScale(renderScale);
        pipe.SetRecordDrawList(list != nullptr);
        DrawPtclRenderFeature feature;
        pipe.AddFeature(&feature);
        CameraData cam;
        cam.backgroundColor = bg;
        cam.projection = glm::ortho(-kHalfW, kHalfW, -kHalfH, kHalfH, -10.f, 10.f);
        pipe.RenderFrame(cam);
        pipe.RemoveFeature(&feature);
        if (list) *list = pipe.drawList();
        return ReadScreen(*s_device);
    }
    static std::array<int, 3> Px(const Image& img, int x, int y) {
        const uint8_t* p = img.pixel(x, y);
        return {p[0], p[1], p[2]};
    }

    static inline std::unique_ptr<GfxDevice> s_device;
    static inline std::string s_error;
};

// One large particle in the middle of the screen.
std::shared_ptr<GpuBuffer> CentreBead(Vec4 color) {
    return MakePtclBuffer({{{0.f, 0.f}, 2.5f, color}});
}

TEST_F(DrawPtclPixels, BackgroundShowsWhereNoParticleIs) {
    DrawScene scene([](ContSetting& cs) { cs.m_UseGlare = false; });
    scene.UsePtcls(CentreBead({1.f, 0.2f, 0.1f, 1.f}));
    const Rgba bg{0.2f, 0.4f, 0.6f, 1.f};
    const Image img = Render(scene, bg);
    for (auto [x, y] : {std::pair{1, 1}, {kW - 2, 1}, {1, kH - 2}, {kW - 2, kH - 2}}) {
        const auto p = Px(img, x, y);
        EXPECT_NEAR(p[0], 51, 2);
        EXPECT_NEAR(p[1], 102, 2);
        EXPECT_NEAR(p[2], 153, 2);
    }
    const auto centre = Px(img, kW / 2, kH / 2);
    EXPECT_GT(centre[0], 150) << "the bead is drawn over the middle";
    EXPECT_LT(centre[2], 120);
}

TEST_F(DrawPtclPixels, AdditiveAndNormalBlendingDiffer) {
    const Rgba bg{0.f, 0.f, 0.6f, 1.f};
    std::array<int, 3> got[2];
    for (int add = 0; add < 2; ++add) {
        DrawScene scene([&](ContSetting& cs) {
            cs.m_UseGlare = false;
            cs.m_BlendAdd = add == 1;
        });
        scene.UsePtcls(CentreBead({0.8f, 0.f, 0.f, 0.5f}));
        got[add] = Px(Render(scene, bg), kW / 2, kH / 2);
    }
    // Half red over blue keeps half the blue; adding red keeps all of it.
    EXPECT_GT(got[0][0], 60);
    EXPECT_GT(got[1][0], 60);
    EXPECT_GT(got[1][2], got[0][2] + 25) << "additive keeps the background under the bead";
    EXPECT_NEAR(got[1][2], 153, 3);
}

TEST_F(DrawPtclPixels, GlareAddsLightAroundTheBead) {
    std::array<int, 3> edge[2];
    for (int glare = 0; glare < 2; ++glare) {
        DrawScene scene([&](ContSetting& cs) {
            cs.m_UseGlare = glare == 1;
            cs.m_GlarePw = 0.5f;
            cs.m_GlareSz = 2.f;
        });
        scene.UsePtcls(MakePtclBuffer({{{0.f, 0.f}, 1.5f, {1.f, 1.f, 1.f, 1.f}}}));
        // Just outside the bead, inside the halo.
        edge[glare] = Px(Render(scene, {0, 0, 0, 1}), kW / 2, kH / 2 - int(2.1f * kH / (2 * kHalfH)));
    }
    EXPECT_LE(edge[0][0], 2);
    EXPECT_GT(edge[1][0], 20);
}

TEST_F(DrawPtclPixels, HalfRenderScaleRendersSmallAndStillFillsTheScreen) {
    DrawScene scene([](ContSetting& cs) { cs.m_UseGlare = false; });
    scene.UsePtcls(CentreBead({1.f, 1.f, 1.f, 1.f}));
    DrawList list;
    const Image img = Render(scene, {0.2f, 0.4f, 0.6f, 1.f}, 0.5f, &list);
    const auto draws = list.Procedurals();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->targetWidth, kW / 2);
    EXPECT_EQ(draws[0]->targetHeight, kH / 2);
    ASSERT_EQ(img.width, kW);
    // The bead stays in the middle and the background reaches every corner of the full screen.
    EXPECT_GT(Px(img, kW / 2, kH / 2)[0], 200);
    for (auto [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}})
        EXPECT_NEAR(Px(img, x, y)[2], 153, 3);
}

TEST_F(DrawPtclPixels, MotionBlurStretchesTheBeadBehindItsVelocity) {
    // Moving right: the smear reaches to the left of the bead, not to its right.
    DrawScene scene([](ContSetting& cs) {
        cs.m_UseGlare = false;
        cs.m_MotionBlur = 1.f;
    });
    scene.UsePtcls(MakePtclBuffer({{{0.f, 0.f}, 1.f, {1.f, 1.f, 1.f, 1.f}, {200.f, 0.f}}}));
    for (int i = 0; i < 3; ++i) Engine::Step();  // 4 frames of frame time: a long smear
    const Image img = Render(scene, {0, 0, 0, 1});
    const float pxPerUnit = kH / (2 * kHalfH);
    const int behind = kW / 2 - int(2.5f * pxPerUnit), ahead = kW / 2 + int(2.5f * pxPerUnit);
    EXPECT_GT(Px(img, behind, kH / 2)[0], 20);
    EXPECT_LE(Px(img, ahead, kH / 2)[0], 2);
}

TEST_F(DrawPtclPixels, ParticlesAreCopiedOncePerRenderedFrame) {
    DrawScene scene([](ContSetting& cs) { cs.m_UseGlare = true; });
    scene.UsePtcls(MakePtclBuffer(50));
    Render(scene, {0, 0, 0, 1});
    EXPECT_EQ(scene.drawer->ptclUploads(), 1u);
    // Two cameras and a glare draw in the next frame: still one copy.
    Engine::Step();
    RenderPipeline pipe(s_device.get());
    DrawPtclRenderFeature feature;
    pipe.AddFeature(&feature);
    std::vector<CameraData> cams(2);
    pipe.RenderFrame(cams);
    pipe.RemoveFeature(&feature);
    EXPECT_EQ(scene.drawer->ptclUploads(), 2u);
}

TEST_F(DrawPtclPixels, FrostedGlassBlurSpreadsTheBeadIntoItsSurroundings) {
    ScSizeM::ScrnW = float(kW);
    ScSizeM::ScrnH = float(kH);
    ScSizeM::SqrtScrnPixels = std::sqrt(float(kW * kH));
    int outside[2];
    for (int on = 0; on < 2; ++on) {
        DrawScene scene([](ContSetting& cs) { cs.m_UseGlare = false; });
        scene.UsePtcls(CentreBead({1.f, 1.f, 1.f, 1.f}));
        Engine::Step();
        RenderPipeline pipe(s_device.get());
        NormalMapBlurPostEffect::RegisterDefaults(pipe.postStack());
        auto profile = std::make_shared<PostProfile>();
        NormalMapBlurPostEffect{on ? 20.f : 0.f, 1.f}.WriteTo(NormalMapBlurPostEffect::FindOrAdd(*profile));
        pipe.postStack().AddProfile(profile);
        DrawPtclRenderFeature draw;
        NormalMapBlurRenderFeature blur(
            {RenderPassEvent::BeforePostProcessing, NormalMapBlurRenderFeature::CreateMaterial()});
        pipe.AddFeature(&draw);
        pipe.AddFeature(&blur);
        CameraData cam;
        cam.backgroundColor = {0, 0, 0, 1};
        cam.projection = glm::ortho(-kHalfW, kHalfW, -kHalfH, kHalfH, -10.f, 10.f);
        pipe.RenderFrame(cam);
        pipe.RemoveFeature(&blur);
        pipe.RemoveFeature(&draw);
        // Just beside the bead's right corner.
        outside[on] = Px(ReadScreen(*s_device), kW / 2 + 27, kH / 2)[0];
    }
    ScSizeM::ResetStatics();
    EXPECT_LE(outside[0], 2);
    EXPECT_GT(outside[1], 10) << "the blur reaches past the bead's edge";
}

}  // namespace
