// The pipeline's order of work and its draw list, without a GL device (record-only).
#include "gfx_fixture.h"

#include "platform/gfx/shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace pf;
using gfxtest::LambdaFeature;

namespace {

std::shared_ptr<Shader> ParsedOnly() {
    return Shader::FromSource("ptcl",
                              "@keywords PTCL_STAR\n@pass drawPtcl\n@pass drawPtclAdd blend=add\n"
                              "@vertex\nvoid main(){}\n@fragment\nvoid main(){}\n");
}

TEST(PipelineRecord, PassesRunByEventThenFeatureOrder) {
    RenderPipeline pipe(nullptr);
    pipe.SetScreenSize({1080, 2400});
    std::vector<std::string> order;
    LambdaFeature a, b;
    auto log = [&](std::string tag) {
        return [&order, tag](RenderContext& ctx, const CameraData&) {
            order.push_back(tag + "@" + std::to_string(ctx.cameraTargetDesc().width));
        };
    };
    a.Add(RenderPassEvent::AfterPostProcessing, log("a-after"));
    a.Add(RenderPassEvent::BeforePostProcessing, log("a-before"));
    b.Add(RenderPassEvent::BeforePostProcessing, log("b-before"));
    b.Add(RenderPassEvent::AfterClear, log("b-scene"));
    pipe.AddFeature(&a);
    pipe.AddFeature(&b);
    pipe.SetRenderScale(0.5f);
    pipe.RenderFrame(CameraData{});
    // Scene and pre-post passes see the half-size camera target, later ones the full screen.
    EXPECT_EQ(order,
              (std::vector<std::string>{"b-scene@540", "a-before@540", "b-before@540", "a-after@1080"}));

    order.clear();
    b.SetActive(false);
    pipe.RenderFrame(CameraData{});
    EXPECT_EQ(order,
              (std::vector<std::string>{"a-before@540", "a-after@1080"}));  // inactive features add nothing
}

TEST(PipelineRecord, DrawListHasEveryDrawAndEffect) {
    RenderPipeline pipe(nullptr);
    pipe.SetScreenSize({1080, 2400});
    pipe.SetRecordDrawList(true);
    pipe.SetRenderScale(0.5f);
    auto profile = std::make_shared<PostProfile>();
    profile->bloom.intensity = 6.29f;
    profile->vignette.intensity = 0.41f;
    pipe.postStack().AddProfile(profile);

    Material mat(ParsedOnly(), "PtclMat");
    LambdaFeature f;
    f.Add(RenderPassEvent::BeforePostProcessing, [&](RenderContext& ctx, const CameraData&) {
        CommandBuffer* cmd = CommandBufferPool::Get("RenderDrawPtcl");
        mat.EnableKeyword("PTCL_STAR");
        cmd->DrawProcedural(Mat4(1), &mat, 1, MeshTopology::Triangles, 600, 1);
        cmd->DrawProcedural(Mat4(1), &mat, 2, MeshTopology::Triangles, 450, 1);  // no such pass
        ctx.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    });
    pipe.AddFeature(&f);
    int uiCalls = 0;
    pipe.SetUiHook([&](RenderContext& ctx) {
        ++uiCalls;
        EXPECT_EQ(ctx.cameraTargetDesc().width, 1080);
    });
    pipe.RenderFrame(CameraData{});

    auto draws = pipe.drawList().Procedurals();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->commandList, "RenderDrawPtcl");
    EXPECT_EQ(draws[0]->material, "PtclMat");
    EXPECT_EQ(draws[0]->passName, "drawPtclAdd");
    EXPECT_EQ(draws[0]->vertexCount, 600);
    EXPECT_EQ(draws[0]->instanceCount, 1);
    EXPECT_TRUE(draws[0]->HasKeyword("PTCL_STAR"));
    EXPECT_EQ(draws[0]->targetWidth, 540);
    EXPECT_EQ(draws[0]->targetHeight, 1200);
    EXPECT_TRUE(draws[1]->skipped);
    EXPECT_TRUE(pipe.drawList().HasPostEffect("Bloom"));
    EXPECT_TRUE(pipe.drawList().HasPostEffect("Vignette"));
    EXPECT_FALSE(pipe.drawList().HasPostEffect("ColorAdjustments"));
    EXPECT_EQ(uiCalls, 1);

    // The list holds the last frame only.
    pipe.RemoveFeature(&f);
    pipe.RenderFrame(CameraData{});
    EXPECT_TRUE(pipe.drawList().Procedurals().empty());
}

// The final pass compiles in only the costly colour steps a frame uses (a software GL would run
// them all), and writes for the copy up to the screen when it is scaled; warm-up lists ask the
// same.
TEST(PipelineRecord, TheFinalPassTakesOnlyTheColourStepsTheFrameUses) {
    struct Case {
        const char* name;
        std::function<void(PostProfile&)> look;
        float scale;
        std::vector<std::string> keywords;
    };
    const Case cases[] = {
        {"neutral", [](PostProfile&) {}, 1.f, {}},
        {"contrast", [](PostProfile& p) { p.colorAdjustments.contrast = 15.f; }, 1.f, {"POST_CONTRAST"}},
        {"hue and contrast, half scale",
         [](PostProfile& p) {
             p.colorAdjustments.contrast = 10.f;
             p.colorAdjustments.hueShift = -5.f;
         },
         0.5f,
         {"POST_CONTRAST", "POST_HUE", "POST_UPSCALE"}},
        {"exposure and saturation are cheap",
         [](PostProfile& p) {
             p.colorAdjustments.postExposure = 0.2f;
             p.colorAdjustments.saturation = 15.f;
         },
         1.f,
         {}},
        {"gamma",
         [](PostProfile& p) {
             p.liftGammaGain.gamma = {1, 1, 1, 0.3f};
         },
         1.f,
         {"POST_GAMMA"}},
        {"a darkening gain is cheap",
         [](PostProfile& p) {
             p.liftGammaGain.gain = {0, 0, 0, -0.9f};
         },
         1.f,
         {}},
    };
    for (const Case& c : cases) {
        RenderPipeline pipe(nullptr);
        pipe.SetScreenSize({1080, 2400});
        pipe.SetRecordDrawList(true);
        pipe.SetRenderScale(c.scale);
        auto profile = std::make_shared<PostProfile>();
        c.look(*profile);
        pipe.postStack().AddProfile(profile);
        pipe.RenderFrame(CameraData{});
        const DrawRecord* final = nullptr;
        for (const DrawRecord* b : pipe.drawList().Of(DrawKind::Blit))
            if (b->material == "PostFinal") final = b;
        ASSERT_TRUE(final) << c.name;
        auto got = final->keywords;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.keywords) << c.name;
        auto listed = RenderPipeline::FinalPassKeywords(pipe.blendedPost(), c.scale < 1.f);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, c.keywords) << c.name;
    }
}

// Only a scene smaller than the screen takes one more copy after its grading, onto the screen
// (the sizes are checked with a device, in the pixel tests).
TEST(PipelineRecord, AScaledSceneIsGradedThenCopiedUp) {
    struct Case {
        float scale;
        std::vector<std::string> afterBloom;  // the materials of the last blits
    } cases[] = {
        {1.f, {"PostFinal"}},
        {0.5f, {"PostFinal", "Upscale"}},
        {0.707f, {"PostFinal", "Upscale"}},
    };
    for (const Case& c : cases) {
        RenderPipeline pipe(nullptr);
        pipe.SetScreenSize({1080, 2400});
        pipe.SetRecordDrawList(true);
        pipe.SetRenderScale(c.scale);
        pipe.postStack().AddProfile(std::make_shared<PostProfile>());
        pipe.RenderFrame(CameraData{});
        std::vector<std::string> got;
        for (const DrawRecord* b : pipe.drawList().Of(DrawKind::Blit))
            if (b->material != "Bloom") got.push_back(b->material);
        EXPECT_EQ(got, c.afterBloom) << "scale " << c.scale;
        EXPECT_EQ(pipe.drawList().Of(DrawKind::Blit).back()->target, "screen") << "scale " << c.scale;
    }
}

TEST(PipelineRecord, RenderScaleIsClampedAndRounded) {
    RenderPipeline pipe(nullptr);
    pipe.SetScreenSize({1080, 2400});
    struct Case {
        float scale;
        Vec2Int scene;
    } cases[] = {{1.f, {1080, 2400}},
                 {0.707f, {764, 1697}},
                 {0.5f, {540, 1200}},
                 {5.f, {1080, 2400}},
                 {0.f, {108, 240}}};
    for (const auto& c : cases) {
        pipe.SetRenderScale(c.scale);
        EXPECT_EQ(pipe.sceneSize(), c.scene) << c.scale;
    }
    pipe.SetRenderScale(0.5f);
    pipe.SetRenderScale(std::nanf(""));  // ignored
    EXPECT_EQ(pipe.sceneSize(), Vec2Int(540, 1200));
}

TEST(FitPortraitWindow, FitsPhoneShapeIntoDisplay) {
    struct Case {
        Vec2Int usable;
        Vec2Int expect;
    } cases[] = {
        {{1920, 1080}, {447, 993}},  // landscape desktop: height bound
        {{800, 2400}, {736, 1636}},  // narrow portrait display: width bound
        {{0, 0}, {450, 1000}},       // unknown display: a fixed phone size
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitPortraitWindow(c.usable), c.expect) << c.usable.x << "x" << c.usable.y;
}

TEST(FitWindow, KeepsAFittingSizeAndShrinksTheRestToTheirShape) {
    struct Case {
        Vec2Int wanted, usable, expect;
    } cases[] = {
        {{300, 600}, {1280, 1024}, {300, 600}},     // fits: as asked
        {{1080, 2400}, {1280, 1024}, {424, 942}},   // a phone on a desktop: height bound
        {{2400, 1080}, {1280, 1024}, {1177, 530}},  // the phone turned: width bound
        {{1280, 1024}, {1280, 1024}, {1177, 942}},  // no room for the title bar: shrunk
        {{1080, 2400}, {0, 0}, {1080, 2400}},       // unknown display: as asked
        {{0, 0}, {1920, 1080}, {447, 993}},         // nothing asked: the portrait fit
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitWindow(c.wanted, c.usable), c.expect) << c.wanted.x << "x" << c.wanted.y;
}

}  // namespace
