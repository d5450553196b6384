/*
 * Checks the rounding, interpolation, integer, vector, angle, random and colour helpers of MathH
 * against values worked out by hand. Many tests loop over a table of inputs and wanted results and
 * stream the input into the failure message, so a failing row can be told from the others. Integer
 * results are compared exactly, computed floats mostly with a tolerance. The tests share no state;
 * the random one alone starts and stops the engine.
 */
#include "core/math_h.h"

#include "platform/scene/engine.h"
#include "platform/scene/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The value's position in the input range is applied to the output range: 0.05 is halfway through
// [0, 0.1], so the result is 0.3 + 0.5 * 0.7 = 0.65. A reversed range works the same way: 0.25 in
// [1, 0] is (0.25 - 1) / (0 - 1) = 0.75 of the way, giving 7.5.
TEST(MathH, LerpWithCrop) {
    struct Case {
        float v, inMin, inMax, outMin, outMax, want;
    } cases[] = {
        {0.05f, 0.f, 0.1f, 0.3f, 1.f, 0.65f},
        {-1.f, 0.f, 0.1f, 0.3f, 1.f, 0.3f},  // below the range: outMin
        {5.f, 0.f, 0.1f, 0.3f, 1.f, 1.f},    // above: outMax
        {0.25f, 1.f, 0.f, 0.f, 10.f, 7.5f},  // reversed input range
        {2.f, 1.f, 0.f, 0.f, 10.f, 0.f},
        {1.f, 1.f, 1.f, 0.f, 10.f, 10.f},  // empty range: a step, never NaN
        {0.f, 1.f, 1.f, 0.f, 10.f, 0.f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MathH::LerpWithCrop(c.v, c.inMin, c.inMax, c.outMin, c.outMax), c.want, 1e-6f)
            << c.v << " in [" << c.inMin << ", " << c.inMax << "]";

    // The type of the output bounds decides the result: int bounds give a rounded int, even with a
    // float input, and Vec3 bounds are interpolated component by component.
    EXPECT_EQ(MathH::LerpWithCrop(5, 0, 10, 0, 3), 2);        // 1.5 rounds up
    EXPECT_EQ(MathH::LerpWithCrop(0.5f, 0.f, 1.f, 0, 5), 3);  // 2.5 rounds up
    EXPECT_EQ(MathH::LerpWithCrop(0.5f, 0.f, 1.f, pf::Vec3(0.f), pf::Vec3(2.f, 4.f, -2.f)),
              pf::Vec3(1.f, 2.f, -1.f));
    // Without cropping, the position 2 in [0, 1] extrapolates to 20; the cropping version would
    // stop at 10.
    EXPECT_FLOAT_EQ(MathH::LerpNonCrop(2.f, 0.f, 1.f, 0.f, 10.f), 20.f);
}

// Ties go towards positive infinity, not away from zero: -2.5 becomes -2, where std::round would
// give -3. The row -1.51 is just past the tie and so goes down to -2.
TEST(MathH, RoundingSendsTiesUp) {
    struct Case {
        float v;
        int want;
    } cases[] = {{2.5f, 3}, {-2.5f, -2}, {0.5f, 1}, {-0.5f, 0}, {1.49f, 1}, {-1.51f, -2}, {3.f, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(MathH::RoundToInt(c.v), c.want) << c.v;
        EXPECT_EQ(MathH::RoundToInt(static_cast<double>(c.v)), c.want) << c.v;
        // A result of negative zero for -0.5 would pass as well, because it compares equal to 0.
        EXPECT_EQ(MathH::Round(c.v), static_cast<float>(c.want)) << c.v;
    }
    // Converting NaN or an out-of-range float to int is undefined in C++, so the helper has to
    // handle both before the cast: NaN gives 0 and a too large value saturates.
    EXPECT_EQ(MathH::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(MathH::RoundToInt(1e20f), std::numeric_limits<int>::max());

    // Two decimals are kept by default. The tie rule holds here too: -1.25 to one decimal is -12.5
    // tenths, which rounds up to -12 and gives -1.2.
    EXPECT_FLOAT_EQ(MathH::RoundNDmal(1.235f), 1.24f);
    EXPECT_FLOAT_EQ(MathH::RoundNDmal(-1.25f, 1), -1.2f);
    EXPECT_FLOAT_EQ(MathH::RoundNDmal(3.14159f, 0), 3.f);
    // Rounds to the nearest multiple of the unit: 7.4 / 2 = 3.7, which rounds to 4 units, or 8. A
    // unit of 0 returns the value as it is.
    EXPECT_FLOAT_EQ(MathH::RoundMinUnit(7.4f, 2.f), 8.f);
    EXPECT_FLOAT_EQ(MathH::RoundMinUnit(7.4f, 0.f), 7.4f);
}

TEST(MathH, IntegerHelpers) {
    // Rounds up to the next multiple: 1950 / 64 is a little over 30, so 31 * 64 = 1984. Exact
    // multiples and 0 stay put, and a divisor of 0 returns the value instead of dividing.
    struct Div {
        int val, div, want;
    } divs[] = {{1950, 64, 1984}, {64, 64, 64}, {1, 64, 64}, {0, 64, 0}, {65, 64, 128}, {10, 0, 10}};
    for (const Div& c : divs) EXPECT_EQ(MathH::BeDivisible(c.val, c.div), c.want) << c.val << "/" << c.div;

    // Odd numbers move away from zero, so 3 and -3 give results that mirror each other.
    struct Pair {
        int in, want;
    } evens[] = {{3, 4}, {4, 4}, {-3, -4}, {-4, -4}, {0, 0}};
    for (const Pair& c : evens) EXPECT_EQ(MathH::Even(c.in), c.want) << c.in;

    // The sign is not counted and 0 has one digit. The smallest int is an edge case because its
    // absolute value does not fit in an int.
    Pair digits[] = {{0, 1},
                     {9, 1},
                     {10, 2},
                     {999, 3},
                     {1000, 4},
                     {-250, 3},
                     {std::numeric_limits<int>::max(), 10},
                     {std::numeric_limits<int>::min(), 10}};
    for (const Pair& c : digits) EXPECT_EQ(MathH::Digit(c.in), c.want) << c.in;

    // Indices wrap in both directions. The % operator alone would leave -1 % 5 at -1 instead of 4,
    // and a count of 0 must return before any modulo.
    struct Loop {
        int idx, cnt, want;
    } loops[] = {{-1, 5, 4}, {7, 5, 2}, {5, 5, 0}, {-10, 5, 0}, {3, 0, 3}};
    for (const Loop& c : loops) EXPECT_EQ(MathH::ClampLoopIdx(c.idx, c.cnt), c.want) << c.idx << "," << c.cnt;

    // The fraction is measured from the next lower integer, so it is not negative: -1.25 - (-2) =
    // 0.75.
    EXPECT_FLOAT_EQ(MathH::UnderDecimal(-1.25f), 0.75f);
}

TEST(MathH, Comparisons) {
    // This line and the next bracket the default tolerance between 0.000009 and 0.00002.
    EXPECT_TRUE(MathH::EqAlmost(1.f, 1.000009f));
    EXPECT_FALSE(MathH::EqAlmost(1.f, 1.00002f));
    EXPECT_FALSE(MathH::EqAlmost(0.f, 0.1f, 0.1f));  // strict
    EXPECT_TRUE(MathH::EqAlmost(pf::Vec3(1, 2, 3), pf::Vec3(1, 2, 3.000001f)));
    EXPECT_FALSE(MathH::EqAlmost(pf::Vec2(1, 2), pf::Vec2(1, 2.1f)));
    EXPECT_TRUE(MathH::EqAlmostZero(pf::Vec2(0.000001f, -0.000001f)));
    EXPECT_TRUE(MathH::FltEq(0.1f, 0.1f));
    // The two values are neighbouring floats, so this comparison has no tolerance at all.
    EXPECT_TRUE(MathH::FltNotEq(0.1f, std::nextafter(0.1f, 1.f)));
    EXPECT_EQ(MathH::Min3(3, -1, 2), -1);
    EXPECT_EQ(MathH::Max3(3, -1, 2), 3);
}

TEST(MathH, VectorEditsAndAngles) {
    EXPECT_EQ(MathH::swapXY({1, 2}), pf::Vec2(2, 1));
    EXPECT_EQ(MathH::modVY({1, 2, 3}, 2, 1), pf::Vec3(1, 5, 3));
    EXPECT_EQ(MathH::invVZ({1, 2, 3}), pf::Vec3(1, 2, -3));
    EXPECT_EQ(MathH::replaceVX({1, 2}, pf::Vec2(9, 8)), pf::Vec2(9, 2));
    // Component indices start at 0, so index 1 is y: 2 + 3 = 5.
    EXPECT_EQ(MathH::addV({1, 2}, 1, 3), pf::Vec2(1, 5));
    EXPECT_EQ(MathH::replaceV({1, 2}, 2, 7), pf::Vec2(1, 2));       // no such component: unchanged
    EXPECT_FLOAT_EQ(MathH::dist2D({0, 100, 0}, {3, -50, 4}), 5.f);  // y ignored
    // Each flag selects a component to invert. Here y is left at 2, z becomes 1 / 4, and x, which
    // is 0, gives 1000 instead of infinity.
    EXPECT_EQ(MathH::Inv(pf::Vec3(0, 2, 4), true, false, true), pf::Vec3(1000, 2, 0.25f));

    // Unclamped, a t of 5 would extrapolate to 10 in each element.
    const pf::Mat4 m = MathH::matrix4x4Lerp(pf::Mat4(0.f), pf::Mat4(2.f), 5.f);  // t clamped to 1
    EXPECT_EQ(m, pf::Mat4(2.f));

    // The result lies in (-180, 180]: the lower end is excluded, so -180 turns into 180, and 540
    // loses one full turn.
    struct Wrap {
        float in, want;
    } wraps[] = {{-180, 180}, {181, -179}, {180, 180}, {-179, -179}, {540, 180}};
    for (const Wrap& c : wraps) EXPECT_FLOAT_EQ(MathH::clampAngle180(c.in), c.want) << c.in;
    EXPECT_NEAR(MathH::CropRad0to2PI(-1.f), 6.2831855f - 1.f, 1e-6f);
    EXPECT_NEAR(MathH::CropRad0to2PI(7.f), 7.f - 6.2831855f, 1e-6f);

    // LookAt2D turns "up" towards the point.
    const pf::Vec3 up = MathH::LookAt2D({1, 0}) * pf::Vec3(0, 1, 0);
    // The point lies to the right, so (0, 1) has to become (1, 0), a quarter turn clockwise.
    EXPECT_NEAR(up.x, 1.f, 1e-5f);
    EXPECT_NEAR(up.y, 0.f, 1e-5f);
}

TEST(MathH, RandomHelpersStayInRange) {
    pf::Engine::Init({});
    // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    pf::Random::SetSeed(7);
    bool saw0 = false;
    for (int i = 0; i < 5000; ++i) {
        const int b = MathH::RndByte();
        ASSERT_GE(b, 0);
        // The largest value is 254, not 255.
        ASSERT_LE(b, 254);
        saw0 |= b == 0;
        const pf::Vec2 v = MathH::RandomV2();
        ASSERT_LE(std::fabs(v.x), 1.f);
        ASSERT_LE(std::fabs(v.y), 1.f);
        const pf::Quat q = MathH::makeRandomQ();
        ASSERT_NEAR(glm::length(glm::vec4(q.x, q.y, q.z, q.w)), 1.f, 1e-5f);
        // No component is negative, so these quaternions cover only part of all rotations.
        ASSERT_GE(std::min(std::min(q.x, q.y), std::min(q.z, q.w)), 0.f);
    }
    EXPECT_TRUE(saw0);
    EXPECT_EQ(MathH::RndByteAry(16).size(), 16u);
    // A negative count must be caught before it becomes an unsigned size, where -1 would be huge.
    EXPECT_TRUE(MathH::RndByteAry(-1).empty());
    pf::Engine::Shutdown();
}

TEST(MathH, ColourConversions) {
    // White, black and grey have no chroma and so no defined hue, yet they must survive the round
    // trip. All samples have alpha 1 because the HSY form does not carry alpha.
    const pf::Rgba colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},          {0.2f, 0.7f, 0.4f, 1},
                                {1, 1, 1, 1}, {0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.9f, 0.1f, 0.6f, 1}};
    for (const pf::Rgba& c : colours) {
        const pf::Rgba back = MathH::HSYtoRGB(MathH::RGBtoHSY(c));
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], c[i], 1e-5f) << "channel " << i;
    }
    // Known values pin the hue convention (angle of u over v); a round trip alone would pass with
    // both directions swapped.
    const struct {
        // The third component is the luma, with weights 0.3, 0.59 and 0.11. For green, red minus
        // luma and blue minus luma are both -0.59, so the hue is -3/4 pi and the saturation 0.59 *
        // sqrt(2) = 0.834.
        pf::Rgba rgb;
        pf::Vec3 hsy;
    } known[] = {
        {{1, 0, 0, 1}, {1.9756881f, 0.7615773f, 0.3f}},
        {{0, 1, 0, 1}, {-2.3561945f, 0.8343860f, 0.59f}},
        {{0, 0, 1, 1}, {-0.1229719f, 0.8967720f, 0.11f}},
    };
    for (const auto& k : known) {
        const pf::Vec3 hsy = MathH::RGBtoHSY(k.rgb);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(hsy[i], k.hsy[i], 1e-5f) << "component " << i;
    }
    // At a quarter turn the whole chroma goes to red: r = 0.5 + 0.5 and b stays at the luma. Green
    // follows from the luma: (0.5 - 0.3 * 1 - 0.11 * 0.5) / 0.59 = 0.2458.
    const pf::Rgba quarter = MathH::HSYtoRGB({glm::half_pi<float>(), 0.5f, 0.5f});
    EXPECT_NEAR(quarter.r, 1.f, 1e-5f);
    EXPECT_NEAR(quarter.g, 0.2457627f, 1e-5f);
    EXPECT_NEAR(quarter.b, 0.5f, 1e-5f);

    // The hue is not checked, since an angle means nothing at zero saturation.
    const pf::Vec3 grey = MathH::RGBtoHSY({0.5f, 0.5f, 0.5f, 0.3f});
    EXPECT_NEAR(grey.y, 0.f, 1e-6f);  // no chroma
    EXPECT_NEAR(grey.z, 0.5f, 1e-6f);

    // Hue turn and saturation scale keep the luma; alpha becomes 1.
    const pf::Rgba c{0.8f, 0.3f, 0.1f, 0.2f};
    const pf::Rgba turned = MathH::HueAndSat(c, 1.f, 0.5f);
    EXPECT_NEAR(MathH::RGBtoHSY(turned).z, MathH::RGBtoHSY(c).z, 1e-5f);
    EXPECT_NEAR(MathH::RGBtoHSY(turned).y, 0.5f * MathH::RGBtoHSY(c).y, 1e-5f);
    EXPECT_EQ(turned.a, 1.f);

    // Each channel is clamped to [0, 1] on its own; nothing is rescaled, so 0.5 stays 0.5.
    EXPECT_EQ(MathH::ColNormalize({-1, 0.5f, 2, 1.5f}), pf::Rgba(0, 0.5f, 1, 1));
}

// Three or four digits are short forms in which each digit is doubled: 8 becomes 0x88 = 136. A
// fourth digit or pair is the alpha, which is otherwise 1. Names match whatever their case, and
// text that cannot be read gives magenta.
TEST(MathH, HexColor) {
    const pf::Rgba magenta{1, 0, 1, 1};
    struct Case {
        const char* text;
        pf::Rgba want;
    } cases[] = {
        {"#ff8000", {1, 128 / 255.f, 0, 1}},
        {"#F80", {1, 136 / 255.f, 0, 1}},
        {"#ff800080", {1, 128 / 255.f, 0, 128 / 255.f}},
        {"#f808", {1, 136 / 255.f, 0, 136 / 255.f}},
        {"red", {1, 0, 0, 1}},
        {"Blue", {0, 0, 1, 1}},
        {"", magenta},
        {"#12345", magenta},
        {"#gg0000", magenta},
        {"ff0000", magenta},  // hex needs the hash sign
        {"notacolour", magenta},
    };
    for (const Case& c : cases) {
        const pf::Rgba got = MathH::HexColor(c.text);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.want[i], 1e-6f) << "'" << c.text << "' channel " << i;
    }
}

// Numbers from 0 to 209 have their own text. Larger ones share the dashes and negative ones are
// shown as 0.
TEST(MathH, IntFixStr) {
    struct Case {
        int v;
        const char* want;
    } cases[] = {{0, "0"}, {7, "7"}, {209, "209"}, {210, "---"}, {5000, "---"}, {-3, "0"}};
    for (const Case& c : cases) EXPECT_EQ(MathH::IntFixStr(c.v), c.want) << c.v;
    EXPECT_EQ(&MathH::IntFixStr(42), &MathH::IntFixStr(42));  // a cached string, not a new one
}
