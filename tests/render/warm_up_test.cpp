// The loading scene's warm-up list covers every shader variant the shipped looks draw with, on
// the CPU compute backend (the copy) and on the GL one (straight from the solver's buffer): the
// first frame of any look compiles nothing.
#include "render_fixture.h"

#include "contents/content_json.h"
#include "platform/gfx/material.h"
#include "platform/gfx/render_pipeline.h"
#include "render/draw_ptcl_pass.h"
#include "render/loading_scene_m.h"
#include "support/gl_compute.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

using namespace pf;

namespace {

// The compute device switches between the backends (support/gl_compute.h); the renderer draws on
// the same small headless device.
class WarmUpTest : public gltest::GlComputeTest {
protected:
    void TearDown() override {
        GlComputeTest::TearDown();
        ShaderLibrary::Default().Clear();
    }
    void Render() {
        Engine::Step();
        RenderPipeline pipe(&device());
        DrawPtclRenderFeature feature;
        pipe.AddFeature(&feature);
        CameraData cam;
        cam.projection = glm::ortho(-5.f, 5.f, -10.f, 10.f, -10.f, 10.f);
        pipe.RenderFrame(cam);
        pipe.RemoveFeature(&feature);
    }
};

TEST_F(WarmUpTest, EveryShippedLookDrawsWithVariantsCompiledAhead) {
    auto shipped = LoadBuiltinContentPackList();
    ASSERT_TRUE(shipped);
    for (bool gpu : {false, true}) {
        SCOPED_TRACE(gpu ? "GL compute" : "CPU compute");
        if (gpu) {
            ASSERT_TRUE(UseGl());
        } else {
            UseCpu();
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
