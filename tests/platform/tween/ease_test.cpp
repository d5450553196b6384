#include "platform/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pf::tw::Ease;
using pf::tw::Evaluate;

struct EaseCase {
    Ease ease;
    float mid;  // value at t = 0.5
};

// Mid values worked out by hand from each curve's formula.
// clang-format off
constexpr EaseCase kCases[] = {
    {Ease::Linear, 0.5f},
    {Ease::InSine, 0.2928932f},    {Ease::OutSine, 0.7071068f},   {Ease::InOutSine, 0.5f},
    {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},        {Ease::InOutQuad, 0.5f},
    {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},      {Ease::InOutCubic, 0.5f},
    {Ease::InQuart, 0.0625f},      {Ease::OutQuart, 0.9375f},     {Ease::InOutQuart, 0.5f},
    {Ease::InQuint, 0.03125f},     {Ease::OutQuint, 0.96875f},    {Ease::InOutQuint, 0.5f},
    {Ease::InExpo, 0.03125f},      {Ease::OutExpo, 0.96875f},     {Ease::InOutExpo, 0.5f},
    {Ease::InCirc, 0.1339746f},    {Ease::OutCirc, 0.8660254f},   {Ease::InOutCirc, 0.5f},
    {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f}, {Ease::InOutElastic, 0.5f},
    {Ease::InBack, -0.0876975f},   {Ease::OutBack, 1.0876975f},   {Ease::InOutBack, 0.5f},
    {Ease::InBounce, 0.234375f},   {Ease::OutBounce, 0.765625f},  {Ease::InOutBounce, 0.5f},
};
// clang-format on

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndHitsItsMidValue) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(pf::tw::EaseName(c.ease));
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 0.f), 0.f);
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 1.f), 1.f);
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.mid, 1e-5f);
    }
}

TEST(Ease, TimeOutsideTheCycleIsClamped) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(pf::tw::EaseName(c.ease));
        EXPECT_FLOAT_EQ(Evaluate(c.ease, -3.f), 0.f);
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 7.f), 1.f);
    }
}

// The curves that do not overshoot must rise steadily and stay in [0, 1]; a sign slip in one
// half of an in-out curve shows up here as a dip or a jump at t = 0.5.
TEST(Ease, PlainCurvesRiseMonotonicallyWithinRange) {
    for (const EaseCase& c : kCases) {
        const Ease e = c.ease;
        const bool overshoots = (e >= Ease::InElastic && e <= Ease::InOutBack);
        const bool bounces = (e >= Ease::InBounce && e <= Ease::InOutBounce);
        if (overshoots || bounces) continue;
        SCOPED_TRACE(pf::tw::EaseName(e));
        float prev = 0.f;
        for (int i = 1; i <= 200; ++i) {
            const float v = Evaluate(e, i / 200.f);
            EXPECT_GE(v, prev - 1e-6f) << "at t=" << i / 200.f;
            EXPECT_LE(v, 1.f + 1e-6f);
            prev = v;
        }
    }
}

// In-out curves join their halves at 0.5 without a step (circ is steep there, hence the tiny
// distance), bounce and elastic included.
TEST(Ease, InOutCurvesAreContinuousAtTheJoin) {
    for (Ease e :
         {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
          Ease::InOutExpo, Ease::InOutCirc, Ease::InOutElastic, Ease::InOutBack, Ease::InOutBounce}) {
        SCOPED_TRACE(pf::tw::EaseName(e));
        EXPECT_NEAR(Evaluate(e, 0.5f - 1e-6f), Evaluate(e, 0.5f + 1e-6f), 5e-3f);
    }
}

TEST(Ease, ShapeChangesOvershootAndAmplitude) {
    // No overshoot turns back into a plain cubic.
    EXPECT_NEAR(Evaluate(Ease::InBack, 0.5f, {.overshoot = 0.f}), 0.125f, 1e-6f);
    // A larger overshoot dips further below 0.
    EXPECT_LT(Evaluate(Ease::InBack, 0.3f, {.overshoot = 3.f}), Evaluate(Ease::InBack, 0.3f));
    // Amplitude 2 swings twice as far as amplitude 1 at the same phase (phase shifts slightly,
    // so compare the envelope rather than one point).
    float maxDefault = 0.f, maxWide = 0.f;
    for (int i = 0; i <= 1000; ++i) {
        const float t = i / 1000.f;
        maxDefault = std::max(maxDefault, Evaluate(Ease::OutElastic, t));
        maxWide = std::max(maxWide, Evaluate(Ease::OutElastic, t, {.amplitude = 2.f}));
    }
    EXPECT_GT(maxWide - 1.f, 1.5f * (maxDefault - 1.f));
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutElastic, 1.f, {.amplitude = 2.f, .period = 0.1f}), 1.f);
}

}  // namespace
