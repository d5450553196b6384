// The loading scene's warm-up list covers every shader variant the shipped looks draw with, on
// the CPU compute backend (the copy) and on the GL one (straight from the solver's buffer): the
// first frame of any look compiles nothing.
#include "render_fixture.h"

#include "contents/content_json.h"
#include "platform/compute/compute_device.h"
#include "platform/compute/gl/gl_backend.h"
#include "platform/gfx/gfx_device.h"
#include "platform/gfx/material.h"
#include "platform/gfx/render_pipeline.h"
#include "render/draw_ptcl_pass.h"
#include "render/loading_scene_m.h"
#include "support/test_gl.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

using namespace pf;

namespace {

class WarmUpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_device = GfxDevice::Create({.headless = true, .width = 64, .height = 128, .es = TestWantsGles()},
                                     &s_error);
    }
    static void TearDownTestSuite() { s_device.reset(); }
    void SetUp() override {
        if (!s_device) GTEST_SKIP() << "no headless GL: " << s_error;
    }
    void TearDown() override {
        ComputeDevice::Shutdown();
        ShaderLibrary::Default().Clear();
    }
    static void Render() {
        Engine::Step();
        RenderPipeline pipe(s_device.get());
        DrawPtclRenderFeature feature;
        pipe.AddFeature(&feature);
        CameraData cam;
        cam.projection = glm::ortho(-5.f, 5.f, -10.f, 10.f, -10.f, 10.f);
        pipe.RenderFrame(cam);
        pipe.RemoveFeature(&feature);
    }

    static inline std::unique_ptr<GfxDevice> s_device;
    static inline std::string s_error;
};

TEST_F(WarmUpTest, EveryShippedLookDrawsWithVariantsCompiledAhead) {
    auto shipped = LoadBuiltinContentPackList();
    ASSERT_TRUE(shipped);
    for (bool gpu : {false, true}) {
        SCOPED_TRACE(gpu ? "GL compute" : "CPU compute");
        if (gpu) {
            std::string error;
            std::unique_ptr<GlBackend> gl = GlBackend::Create(&error);
            ASSERT_TRUE(gl) << error;
            ComputeDevice::Init(std::move(gl));
        } else {
            ComputeDevice::Init({ComputeBackendKind::Cpu, 1});
        }
        EXPECT_EQ(PtclDrawnFromSolverBuffer(), gpu);
        ShaderLibrary::Default().Clear();  // nothing compiled but what the list asks for
        const auto entries = ShaderVariantsOfContents();
        for (const auto& entry : entries) EXPECT_EQ(WarmUpShaders(entry), 0);
        const int warmed = ShaderLibrary::Default().Find("ptcl_droplet")->compiledVariantCount();

        for (const ContSetting* look : shipped->GetAllContSettings()) {
            DrawScene scene([look](ContSetting& cs) {
                cs.m_BlendAdd = look->m_BlendAdd;
                cs.m_PtclShape = look->m_PtclShape;
                cs.m_UseGlare = look->m_UseGlare;
            });
            scene.UsePtcls(MakePtclBuffer(40));
            Render();
            EXPECT_EQ(scene.drawer->m_Mat->shader()->compiledVariantCount(), warmed) << look->ID();
        }
        ComputeDevice::Shutdown();
    }
}

}  // namespace
