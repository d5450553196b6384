// The frosted-glass blur pass on a record-only pipeline: when it runs, what it records and the
// values it hands the shader; and the keyword helpers.
#include "platform/gfx/material.h"
#include "platform/gfx/post_profile.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/gfx/shader.h"
#include "render/normal_map.h"
#include "render/normal_map_blur_pass.h"
#include "render/normal_map_blur_post_effect.h"
#include "render/shader_h.h"
#include "screen/sc_size_m.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pf;

namespace {

// The tests render whole frames on a pipeline built with no device and read back what the blur
// recorded. State is split between the fixture's objects and process-wide statics, so SetUp and
// TearDown put the statics back around every test.
class NormalMapBlur : public ::testing::Test {
protected:
    void SetUp() override {
        ScSizeM::ResetStatics();
        ScSizeM::ScrnW = 1080.f;
        ScSizeM::ScrnH = 2400.f;
        ScSizeM::SqrtScrnPixels = std::sqrt(1080.f * 2400.f);
        NormalMapBlurPass::k_EnableByQualityM = true;
        NormalMapBlurPostEffect::RegisterDefaults(pipe.postStack());
        pipe.SetScreenSize({1080, 2400});
        pipe.SetRecordDrawList(true);
        pipe.AddFeature(&feature);
        pipe.postStack().AddProfile(profile);
    }
    void TearDown() override {
        pipe.RemoveFeature(&feature);
        NormalMapBlurPass::k_EnableByQualityM = true;
        ScSizeM::ResetStatics();
    }
    // FindOrAdd reuses an entry that is already in the profile, so a loop can call this again and
    // overwrite the values. Nothing is recorded until the next frame.
    void SetBlur(float amt, float sz) {
        NormalMapBlurPostEffect e{amt, sz};
        e.WriteTo(NormalMapBlurPostEffect::FindOrAdd(*profile));
    }
    std::vector<const DrawRecord*> BlurBlits(bool postProcessing = true) {
        CameraData cam;
        cam.postProcessing = postProcessing;
        pipe.RenderFrame(cam);
        std::vector<const DrawRecord*> out;
        // The records are borrowed from the pipe's draw list, so read them before rendering
        // another frame. Matching the tag keeps blits recorded under other names out of the
        // counts.
        for (const DrawRecord* r : pipe.drawList().Of(DrawKind::Blit))
            if (r->commandList == NormalMapBlurPass::k_RenderTag) out.push_back(r);
        return out;
    }

    // Declaration order matters: the feature is built from the material, and members are destroyed
    // in reverse, so the pipe goes before the feature it may point to.
    std::shared_ptr<Material> mat = NormalMapBlurRenderFeature::CreateMaterial();
    NormalMapBlurRenderFeature feature{{RenderPassEvent::BeforePostProcessing, mat}};
    RenderPipeline pipe{nullptr};
    std::shared_ptr<PostProfile> profile = std::make_shared<PostProfile>();
};

TEST_F(NormalMapBlur, ARestingFrostRunsTheSceneThroughTheMaterialAndCopiesItBack) {
    SetBlur(0.3f, 1.f);  // 3.6 px on this screen: one pass at full size
    const auto blits = BlurBlits();
    ASSERT_EQ(blits.size(), 2u);
    EXPECT_EQ(blits[0]->material, "NormalMapBlur");
    EXPECT_EQ(blits[0]->pass, NormalMapBlurPass::PASS_BLUR);
    EXPECT_EQ(blits[0]->target, std::string("temp:") + NormalMapBlurPass::k_TempName);
    EXPECT_EQ(blits[1]->material, "");  // the plain copy back
    EXPECT_EQ(blits[1]->target, "camera");
    // A share of the screen height: 0.0015 x 2400 = 3.6 px.
    EXPECT_FLOAT_EQ(mat->GetFloat("_BlurAmt"), 0.0015f);
}

// Amount 10 gives a radius of 120 px, which SmoothShrink answers with 4, so the scene takes the
// four-step path instead of the two blits of a small radius.
TEST_F(NormalMapBlur, AMenuBackdropIsShrunkBlurredAcrossAndDownAndDrawnBack) {
    SetBlur(10.f, 0.5f);  // 120 px on this screen
    const auto blits = BlurBlits();
    ASSERT_EQ(blits.size(), 4u);
    const int passes[4] = {NormalMapBlurPass::PASS_DOWN, NormalMapBlurPass::PASS_GAUSS,
                           NormalMapBlurPass::PASS_GAUSS, NormalMapBlurPass::PASS_REFRACT};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(blits[size_t(i)]->material, "NormalMapBlur") << i;
        EXPECT_EQ(blits[size_t(i)]->pass, passes[i]) << i;
    }
    EXPECT_EQ(blits[3]->target, "camera");
    EXPECT_FLOAT_EQ(mat->GetFloat("_BlurAmt"), 0.05f);
    struct Case {
        float radiusPx;
        int shrink;
    };
    // The values sit on both sides of each threshold: 9.9 stays at full size while 10 gives 2, and
    // 39 still gives 2 while 40 gives 4.
    for (const Case& c :
         {Case{3.6f, 1}, Case{9.9f, 1}, Case{10.f, 2}, Case{39.f, 2}, Case{40.f, 4}, Case{120.f, 4}})
        EXPECT_EQ(NormalMapBlurPass::SmoothShrink(c.radiusPx), c.shrink) << c.radiusPx;
}

// sqrt(w * h) is about 1610 here, so size 1 gives (0.671, 1.491). Dividing the screen sides by
// these, 1080 / 0.671 and 2400 / 1.491 both come to about 1610 px: one repeat is equally long on
// both axes.
TEST_F(NormalMapBlur, MapSizeKeepsSquareTexelsOnThePhoneScreen) {
    struct Case {
        float size;
        Vec4 expect;
    } cases[] = {
        {1.f, {std::sqrt(1080.f * 2400.f) / 2400.f, std::sqrt(1080.f * 2400.f) / 1080.f, 0, 0}},
        {0.5f,
         {0.5f * std::sqrt(1080.f * 2400.f) / 2400.f, 0.5f * std::sqrt(1080.f * 2400.f) / 1080.f, 0, 0}},
    };
    for (const Case& c : cases) {
        SetBlur(2.f, c.size);
        BlurBlits();
        const Vec4 got = mat->GetVector("_NormalMapSz");
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.expect[i], 1e-5f) << "size " << c.size << " [" << i << "]";
    }
}

// Each row breaks one condition and leaves the others met, so an empty result points at that
// condition alone.
TEST_F(NormalMapBlur, RecordsNothingWhenOffOrForbidden) {
    struct Case {
        const char* name;
        bool hasEntry;
        float amount;
        bool quality, postProcessing;
    } cases[] = {
        {"amount 0", true, 0.f, true, true},
        {"negative amount", true, -3.f, true, true},
        {"no blur entry in any profile", false, 10.f, true, true},
        {"quality switch off", true, 10.f, false, true},
        {"camera without post-processing", true, 10.f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile outlives each row; without clearing it, the row with no entry would still
        // find the one from the row before.
        profile->custom.clear();
        if (c.hasEntry) SetBlur(c.amount, 1.f);
        NormalMapBlurPass::k_EnableByQualityM = c.quality;
        EXPECT_TRUE(BlurBlits(c.postProcessing).empty());
    }
}

// The destination differs from the source, so no temporary target or copy back is needed. At 12 px
// per unit, amount 4 is 48 px, yet there is still just one blit.
TEST_F(NormalMapBlur, SetupWithAnotherDestinationBlitsStraightThrough) {
    SetBlur(4.f, 1.f);
    NormalMapBlurPass pass(RenderPassEvent::BeforePostProcessing, mat.get());
    pass.Setup(RenderTargetId::CameraColor(), RenderTargetId::Screen());
    struct OnePass : RenderFeature {
        RenderPass* p;
        void AddRenderPasses(RenderPassQueue& q, const CameraData&) override { q.EnqueuePass(p); }
    } one;
    one.p = &pass;
    // The fixture's feature records under the same tag and would add its own blits to the count.
    pipe.RemoveFeature(&feature);
    pipe.AddFeature(&one);
    const auto blits = BlurBlits();
    // The pipe outlives these locals, so the feature must leave it before the scope ends.
    pipe.RemoveFeature(&one);
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0]->material, "NormalMapBlur");
    EXPECT_EQ(blits[0]->target, "screen");
}

TEST(NormalMap, TilesSeamlesslyAndIsMostlyFlatWithBumps) {
    const Image a = MakeFrostNormalMap(64, 3), b = MakeFrostNormalMap(64, 3);
    EXPECT_EQ(a.rgba, b.rgba) << "the same seed gives the same map";
    // Across the wrap the normals continue: the jump between the last and the first column is
    // no larger than between neighbours inside the tile.
    int worstWrap = 0, worstInside = 0;
    for (int y = 0; y < 64; ++y)
        for (int c = 0; c < 2; ++c) {
            // Columns 63 and 0 touch when the tile repeats, so this is the step seen at the seam;
            // only the first two channels are compared.
            worstWrap = std::max(worstWrap, std::abs(int(a.pixel(63, y)[c]) - int(a.pixel(0, y)[c])));
            for (int x = 0; x + 1 < 64; ++x)
                worstInside =
                    std::max(worstInside, std::abs(int(a.pixel(x, y)[c]) - int(a.pixel(x + 1, y)[c])));
        }
    EXPECT_LE(worstWrap, worstInside);
    EXPECT_GT(worstInside, 10) << "a map without bumps bends nothing";
}

TEST(ShaderHelpers, PairedKeywordsLeaveExactlyOneOn) {
    Shader::ResetGlobals();
    // With true the second name is switched on and the first off; false swaps them.
    ShaderH::SetShaderKeyword("QUALITY_LOW", "QUALITY_HIGH", true);
    EXPECT_TRUE(Shader::IsKeywordEnabled("QUALITY_HIGH"));
    EXPECT_FALSE(Shader::IsKeywordEnabled("QUALITY_LOW"));
    ShaderH::SetShaderKeyword("QUALITY_LOW", "QUALITY_HIGH", false);
    EXPECT_FALSE(Shader::IsKeywordEnabled("QUALITY_HIGH"));
    EXPECT_TRUE(Shader::IsKeywordEnabled("QUALITY_LOW"));
    Shader::ResetGlobals();

    Material m(nullptr, "m");
    ShaderH::SetMatKeyword(&m, "A", "B", true);
    EXPECT_TRUE(m.IsKeywordEnabled("B"));
    EXPECT_FALSE(m.IsKeywordEnabled("A"));
    ShaderH::SetMatKeyword(&m, "B", false);
    EXPECT_FALSE(m.IsKeywordEnabled("B"));
    ShaderH::SetMatKeyword(nullptr, "B", true);  // ignored, no crash
}

}  // namespace
