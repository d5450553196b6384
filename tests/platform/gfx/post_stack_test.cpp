// Blending of post-processing profiles into the values in force for a frame.
#include "platform/gfx/post_stack.h"

#include <gtest/gtest.h>

using namespace pf;

namespace {

// The weight says how far blending moves from the values reached so far towards this profile's: 1
// replaces them, 0.5 goes halfway.
std::shared_ptr<PostProfile> Profile(float weight) {
    auto p = std::make_shared<PostProfile>();
    p->weight = weight;
    return p;
}

TEST(PostStack, NothingActiveIsNeutral) {
    PostStack stack;
    BlendedPost b = stack.Blend();
    EXPECT_FALSE(b.bloomOn());
    EXPECT_FALSE(b.vignetteOn());
    EXPECT_FALSE(b.colorAdjustmentsOn());
    EXPECT_FALSE(b.liftGammaGainOn());
    EXPECT_EQ(b.liftGammaGain.gain, Vec4(1, 1, 1, 0));
}

TEST(PostStack, WeightsBlendFromNeutralInOrder) {
    PostStack stack;
    auto full = Profile(1.f);
    full->bloom.intensity = 6.f;
    full->bloom.threshold = 0.5f;
    full->vignette.intensity = 0.4f;
    auto half = Profile(0.5f);
    half->bloom.intensity = 2.f;
    half->vignette.has = false;  // leaves the vignette to the other profile
    half->colorAdjustments.active = false;
    half->colorAdjustments.saturation = -100.f;
    stack.AddProfile(full);
    stack.AddProfile(half);
    // A second entry would be blended after `half` at full weight and bring the intensity back to
    // 6 instead of 4.
    stack.AddProfile(full);  // adding twice changes nothing

    BlendedPost b = stack.Blend();
    EXPECT_FLOAT_EQ(b.bloom.intensity, 4.f);  // 6 → halfway to 2
    // `half` sets no threshold, but its default of 0.9 is blended along with its intensity: 0.5 +
    // 0.4 × 0.5 = 0.7. An effect that takes part brings all its blended values, not just the ones
    // a profile changed.
    EXPECT_FLOAT_EQ(b.bloom.threshold, 0.5f + (0.9f - 0.5f) * 0.5f);
    EXPECT_FLOAT_EQ(b.vignette.intensity, 0.4f);
    EXPECT_FLOAT_EQ(b.colorAdjustments.saturation, 0.f);  // inactive effect ignored
    EXPECT_TRUE(b.bloomOn() && b.vignetteOn());

    stack.RemoveProfile(full.get());
    EXPECT_FLOAT_EQ(stack.Blend().bloom.intensity, 1.f);  // neutral 0 → halfway to 2
}

TEST(PostStack, CustomEffectsBlendPerParameterFromDefaults) {
    PostStack stack;
    // The defaults are the starting point of the blend. At weight 0.5, blurAmt goes from 0 to 5 on
    // its way to 10, and NormalMapSz from 1 to 0.75 on its way to 0.5.
    stack.SetCustomDefaults("NormalMapBlur", {{"blurAmt", 0.f}, {"NormalMapSz", 1.f}});
    auto p = Profile(0.5f);
    CustomEffectSettings& blur = p->FindOrAddCustom("NormalMapBlur");
    blur.Set("blurAmt", 10.f);
    blur.Set("NormalMapSz", 0.5f);
    EXPECT_EQ(&p->FindOrAddCustom("NormalMapBlur"), &blur);  // at most one entry per effect
    stack.AddProfile(p);

    BlendedPost b = stack.Blend();
    const CustomEffectSettings* e = b.FindCustom("NormalMapBlur");
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->Get("blurAmt"), 5.f);
    EXPECT_FLOAT_EQ(e->Get("NormalMapSz"), 0.75f);
    EXPECT_EQ(b.FindCustom("Other"), nullptr);

    // `blur` refers into the profile already added, so the change shows in the next Blend without
    // adding the profile again.
    blur.active = false;
    EXPECT_EQ(stack.Blend().FindCustom("NormalMapBlur"), nullptr);
}

}  // namespace
