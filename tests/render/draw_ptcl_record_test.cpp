// What the particle pass records, on a record-only pipeline (no GL): counts, passes, keyword,
// glare permission, and the motion-blur frame time.
#include "render_fixture.h"

#include "platform/gfx/material.h"
#include "platform/gfx/render_pipeline.h"
#include "render/draw_ptcl_pass.h"

#include <gtest/gtest.h>

using namespace pf;

namespace {

// One engine frame, then one rendered frame of `cameras` cameras.
DrawList RenderOnce(DrawScene&, int cameras = 1) {
    // The step comes before the render so that the frame's updates have run, and it counts as a
    // frame itself: a test that calls Step() twice and then this function draws after three
    // frames.
    Engine::Step();
    RenderPipeline pipe(nullptr);
    pipe.SetRecordDrawList(true);
    DrawPtclRenderFeature feature;
    pipe.AddFeature(&feature);
    const auto cams = std::vector<CameraData>(static_cast<size_t>(cameras));
    pipe.RenderFrame(cams);
    // The feature is declared after the pipeline, so it is destroyed first; taking it out here
    // means the pipeline never holds a pointer to a dead feature.
    pipe.RemoveFeature(&feature);
    return pipe.drawList();
}

struct CountCase {
    const char* name;
    float density;
    ContSetting::PtclShape shape;
    bool blendAdd, useGlare, allowGlare;
    // Pentagons take 9 vertices a particle and stars 12. A glare draw adds a second entry, in pass
    // 2.
    std::vector<int> vertexCounts;  // per procedural draw, in order
    std::vector<int> passes;
};

TEST(DrawPtclRecord, DrawsTheContentsShareWithTheRightShapePassAndGlare) {
    using S = ContSetting::PtclShape;
    // With 101 particles, a density of 0.5 gives 50.5, which comes down to 50: 50 * 9 = 450
    // vertices for pentagons, 50 * 12 = 600 for stars. The glare draw uses 9 a particle even for
    // stars, hence 600 then 450. Density 1.7 stops at 101 * 9 = 909, and a negative one still
    // records a draw, with 0 vertices.
    const CountCase cases[] = {
        {"half as pentagons", 0.5f, S::Pentagon, false, false, true, {450}, {0}},
        {"half as stars", 0.5f, S::Star, false, false, true, {600}, {0}},
        {"stars with glare", 0.5f, S::Star, false, true, true, {600, 450}, {0, 2}},
        {"glare forbidden by quality", 0.5f, S::Pentagon, false, true, false, {450}, {0}},
        {"additive, all drawn", 1.f, S::Pentagon, true, false, true, {909}, {1}},
        {"density above 1 is held to the buffer", 1.7f, S::Pentagon, false, false, true, {909}, {0}},
        {"negative density draws nothing", -0.2f, S::Pentagon, false, false, true, {0}, {0}},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrawScene scene([&](ContSetting& cs) {
            cs.m_Density = c.density;
            cs.m_PtclShape = c.shape;
            cs.m_BlendAdd = c.blendAdd;
            cs.m_UseGlare = c.useGlare;
        });
        scene.UsePtcls(MakePtclBuffer(101));
        // This is static and not part of the content, so each case has to write it, or the false
        // of the fourth case could carry over to the next.
        DrawPtcl::sAllowGlare = c.allowGlare;
        const DrawList list = RenderOnce(scene);
        const auto draws = list.Procedurals();
        // Stops the test on a mismatch, because the loop below indexes the expected lists by draw
        // number.
        ASSERT_EQ(draws.size(), c.vertexCounts.size());
        for (size_t i = 0; i < draws.size(); ++i) {
            EXPECT_EQ(draws[i]->vertexCount, c.vertexCounts[i]) << "draw " << i;
            EXPECT_EQ(draws[i]->pass, c.passes[i]) << "draw " << i;
            EXPECT_EQ(draws[i]->instanceCount, 1);
            EXPECT_EQ(draws[i]->commandList, DrawPtclPass::k_RenderTag);
            // The keyword set for the particle draw stays on for the glare draw.
            EXPECT_EQ(draws[i]->HasKeyword(DrawPtcl::STAR_KEYWORD), c.shape == S::Star) << "draw " << i;
        }
    }
}

TEST(DrawPtclRecord, SwitchingBackToPentagonsTurnsTheStarKeywordOff) {
    DrawScene scene([](ContSetting& cs) { cs.m_PtclShape = ContSetting::PtclShape::Star; });
    scene.UsePtcls(MakePtclBuffer(10));
    EXPECT_TRUE(RenderOnce(scene).Procedurals().at(0)->HasKeyword(DrawPtcl::STAR_KEYWORD));
    // The content is edited in place and not picked again, so the next frame has to read the shape
    // anew and clear a keyword that the first frame set.
    scene.content->m_PtclShape = ContSetting::PtclShape::Pentagon;
    const DrawList list = RenderOnce(scene);
    EXPECT_FALSE(list.Procedurals().at(0)->HasKeyword(DrawPtcl::STAR_KEYWORD));
    // Back at 9 vertices a particle: 10 * 9 = 90, where stars would give 120.
    EXPECT_EQ(list.Procedurals().at(0)->vertexCount, 90);
}

TEST(DrawPtclRecord, ShaderValuesComeFromTheContent) {
    DrawScene scene([](ContSetting& cs) {
        cs.m_ZShift = 0.25f;
        cs.m_MotionBlur = 2.f;
        cs.m_UseGlare = true;
        cs.m_GlarePw = 0.07f;
        cs.m_GlareSz = 3.5f;
    });
    scene.UsePtcls(MakePtclBuffer(10));
    RenderOnce(scene);
    const Material& m = *scene.drawer->m_Mat;
    // 0.25 and 0.75 are exact in binary floating point, so an exact comparison works here.
    EXPECT_EQ(m.GetVector("_ZShift"), Vec4(0.25f, 0.75f, 0, 0));
    // Frame time * 1.2 * the content's blur: one 1/60 s frame and a blur of 2 give 0.04.
    EXPECT_FLOAT_EQ(m.GetFloat("_MotionBlurCoef"), (1.f / 60.f) * 1.2f * 2.f);
    EXPECT_FLOAT_EQ(m.GetFloat("_GlarePw"), 0.07f);
    EXPECT_FLOAT_EQ(m.GetFloat("_GlareSz"), 3.5f);
}

TEST(DrawPtclRecord, NothingIsDrawnWithoutADrawer) {
    DrawScene scene([](ContSetting&) {});
    scene.UsePtcls(MakePtclBuffer(10));
    // Destroyed at once and not at the end of a frame, since ST() is checked before the next step.
    // From here scene.drawer dangles and must not be read.
    Object::DestroyImmediate(scene.drawer);
    EXPECT_EQ(DrawPtcl::ST(), nullptr);
    EXPECT_TRUE(RenderOnce(scene).Procedurals().empty());
}

// _renderDeltaTime: game time since the previous drawn frame, capped at 1/15 s.
TEST(DrawPtclRecord, RenderDeltaTimeAccumulatesSkippedFramesAndIsCapped) {
    struct Case {
        const char* name;
        double frame;
        int framesBeforeDraw;
        float expect;
    } cases[] = {
        {"one frame", 1.0 / 60.0, 1, 1.f / 60.f},
        {"three frames, two not drawn", 1.0 / 60.0, 3, 3.f / 60.f},
        {"a 0.1 s frame is capped", 0.1, 1, 0.06666667f},
        {"ten skipped frames are capped", 1.0 / 60.0, 10, 0.06666667f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawScene scene([](ContSetting& cs) { cs.m_MotionBlur = 1.f; }, c.frame);
        scene.UsePtcls(MakePtclBuffer(4));
        RenderOnce(scene);  // a drawn frame: the next update starts the sum again
        // One step fewer than the case's count, as RenderOnce makes the last one itself: for 3
        // frames, two steps here and one there give 0.05 s. Ten frames would sum to 0.167 s and
        // are held at 0.0667 s.
        for (int i = 0; i < c.framesBeforeDraw - 1; ++i) Engine::Step();
        RenderOnce(scene);
        EXPECT_NEAR(scene.drawer->renderDeltaTime(), c.expect, 1e-6f);
        EXPECT_NEAR(scene.drawer->m_Mat->GetFloat("_MotionBlurCoef"), c.expect * 1.2f, 1e-6f);
    }
}

TEST(DrawPtclRecord, TwoCamerasInOneFrameDrawWithTheSameFrameTime) {
    // Without glare each camera records one draw, so two draws mean two cameras.
    DrawScene scene([](ContSetting& cs) { cs.m_UseGlare = false; });
    scene.UsePtcls(MakePtclBuffer(4));
    Engine::Step();
    Engine::Step();
    const DrawList list = RenderOnce(scene, 2);
    EXPECT_EQ(list.Procedurals().size(), 2u);
    EXPECT_NEAR(scene.drawer->renderDeltaTime(), 3.f / 60.f, 1e-6f);
    // The sum restarts at the first update after a drawn frame, not during drawing; otherwise the
    // second camera would see a different time from the first.
    Engine::Step();
    EXPECT_NEAR(scene.drawer->renderDeltaTime(), 1.f / 60.f, 1e-6f);
}

}  // namespace
