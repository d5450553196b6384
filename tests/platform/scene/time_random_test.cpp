// Frame time on a virtual clock, and the random number source.
#include <cmath>
#include <set>

#include "scene_fixture.h"

using namespace scenetest;
using pf::Engine;
using pf::Random;
using pf::Time;

namespace {

using Timing = SceneTest;

// Follows two 0.1 s frames, the second at half speed: game time is 0.1 + 0.05 = 0.15 and unscaled
// time 0.2.
TEST_F(Timing, DeltasSumsAndScale) {
    EXPECT_EQ(Time::frameCount(), 0);
    Engine::Step();
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_NEAR(Time::deltaTime(), 0.1f, 1e-6f);
    Time::SetTimeScale(0.5f);
    Engine::Step();
    EXPECT_NEAR(Time::deltaTime(), 0.05f, 1e-6f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1f, 1e-6f);
    EXPECT_NEAR(Time::time(), 0.15f, 1e-6f);
    EXPECT_NEAR(Time::unscaledTime(), 0.2f, 1e-6f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.2f, 1e-6f);
    clock->Advance(0.05);  // the real clock runs between frames too
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.25f, 1e-6f);
    // Unscaled time is fixed for the whole frame, so the extra 0.05 s does not show in it before
    // the next step.
    EXPECT_NEAR(Time::unscaledTime(), 0.2f, 1e-6f);
}

TEST_F(Timing, OneLongFrameIsCappedForGameTimeOnly) {
    Engine::Step();
    // The jump adds to the frame's regular 0.1 s, which makes 5.1 s unscaled, while the game delta
    // stops at the cap of a third of a second.
    clock->Advance(5.0);
    Engine::Step();
    EXPECT_NEAR(Time::unscaledDeltaTime(), 5.1f, 1e-5f);
    EXPECT_NEAR(Time::deltaTime(), Time::maximumDeltaTime(), 1e-6f);
    EXPECT_NEAR(Time::maximumDeltaTime(), 1.f / 3.f, 1e-6f);
    Time::SetTimeScale(2.f);
    clock->Advance(5.0);
    Engine::Step();
    // The cap applies before the scale: 1/3 * 2 = 2/3. Capping the scaled value would give 1/3.
    EXPECT_NEAR(Time::deltaTime(), 2.f / 3.f, 1e-6f);
}

TEST_F(Timing, TimeScaleReadsBackExactly) {
    // Compared exactly, so the setter may not round or snap: 0.99 and 1.01 must not turn into 1,
    // nor 1e-7 into 0.
    for (float s : {0.f, 1.f, 0.1f, 0.5f, 0.99f, 1.01f, 1.7f, 1e-7f, 3.3333333f}) {
        Time::SetTimeScale(s);
        EXPECT_EQ(Time::timeScale(), s);
    }
    Time::SetTimeScale(-1.f);
    EXPECT_EQ(Time::timeScale(), 0.f);
    // NaN is unequal to everything, itself included, so storing it would make the next check fail.
    Time::SetTimeScale(std::nanf(""));
    EXPECT_EQ(Time::timeScale(), 0.f);
}

TEST_F(Timing, FixedStepIsASetting) {
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    // Neither a stopped game clock nor a frame passing changes the fixed step.
    Time::SetTimeScale(0.f);
    Engine::Step();
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    Time::SetFixedDeltaTime(-1.f);  // ignored
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

// Plays back a fixed list of raw outputs.
class ScriptedSource : public pf::RandomSource {
public:
    explicit ScriptedSource(std::vector<uint32_t> values) : _values(std::move(values)) {}
    // Ignores the seed and just rewinds to the start of the list.
    void Seed(uint32_t) override { _i = 0; }
    // Starts over after the last value. The list must not be empty, since the index is taken
    // modulo its size.
    uint32_t Next() override { return _values[_i++ % _values.size()]; }

private:
    std::vector<uint32_t> _values;
    size_t _i = 0;
};

using RandomTest = SceneTest;

TEST_F(RandomTest, ValueReachesBothEnds) {
    // One raw output is used per call. The lowest maps to 0, the highest to exactly 1 and
    // 0x80000000, half of the span, to about 0.5.
    Random::SetSource(std::make_shared<ScriptedSource>(std::vector<uint32_t>{0u, 0xFFFFFFFFu, 0x80000000u}));
    EXPECT_EQ(Random::Value(), 0.f);
    EXPECT_EQ(Random::Value(), 1.f);
    EXPECT_NEAR(Random::Value(), 0.5f, 1e-6f);
    // A new source starts its list from the beginning, so the float range gets the two extremes: 2
    // + 0 * 3 = 2 and 2 + 1 * 3 = 5. Unlike the integer range, it includes its upper end.
    Random::SetSource(std::make_shared<ScriptedSource>(std::vector<uint32_t>{0u, 0xFFFFFFFFu}));
    EXPECT_EQ(Random::Range(2.f, 5.f), 2.f);
    EXPECT_EQ(Random::Range(2.f, 5.f), 5.f);
}

TEST_F(RandomTest, IntRangeIsHalfOpen) {
    struct Case {
        int a, b;
    };
    for (Case c : {Case{0, 1}, Case{0, 7}, Case{-3, 3}, Case{10, 12}}) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = Random::Range(c.a, c.b);
            ASSERT_GE(v, c.a);
            ASSERT_LT(v, c.b);
            seen.insert(v);
        }
        // With 2000 draws for at most seven values, a missing one points to a wrong mapping rather
        // than bad luck. Range -3 to 3, for instance, must yield the six values -3 to 2.
        EXPECT_EQ(static_cast<int>(seen.size()), c.b - c.a) << "every value comes up";
    }
    // An empty or reversed range has no valid value, so the first argument comes back.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    // The largest raw output still stays below b.
    Random::SetSource(std::make_shared<ScriptedSource>(std::vector<uint32_t>{0xFFFFFFFFu, 6u}));
    EXPECT_LT(Random::Range(0, 7), 7);
    // The span is 4294967295, more than an int can hold, so the difference cannot be formed in
    // plain int arithmetic.
    const int wide = Random::Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST_F(RandomTest, SeedReproducesTheSequence) {
    // Mixes four kinds of draw into 32 floats. They share one source, so a kind that used a
    // varying number of raw outputs after reseeding would shift all later values.
    auto draw = [] {
        std::vector<float> v;
        for (int i = 0; i < 8; ++i) {
            v.push_back(Random::Value());
            v.push_back(static_cast<float>(Random::Range(0, 1000)));
            v.push_back(Random::InsideUnitCircle().x);
            v.push_back(Random::RotationUniform().w);
        }
        return v;
    };
    Random::SetSeed(42);
    const auto first = draw();
    Random::SetSeed(42);
    EXPECT_EQ(draw(), first);
    Random::SetSeed(43);
    EXPECT_NE(draw(), first);
    // mt19937's output is fixed by the language standard: the 10000th of seed 5489 is 4123659995.
    Random::SetSeed(5489);
    uint32_t x = 0;
    // Keeps the last of the 10000 draws; a single extra draw after seeding would give a different
    // number.
    for (int i = 0; i < 10000; ++i) x = Random::NextUInt();
    EXPECT_EQ(x, 4123659995u);
}

TEST_F(RandomTest, DiscAndRotationsAreUniform) {
    Random::SetSeed(3);
    const int n = 20000;
    int inner = 0, right = 0;
    for (int i = 0; i < n; ++i) {
        const pf::Vec2 p = Random::InsideUnitCircle();
        ASSERT_LE(glm::length(p), 1.f + 1e-6f);
        if (glm::length(p) < 0.5f) ++inner;  // a quarter of the area
        if (p.x > 0) ++right;
    }
    // Picking the radius evenly instead of by area would put half of the points in here, not a
    // quarter. The tolerance is more than six standard deviations for 20000 points.
    EXPECT_NEAR(inner / double(n), 0.25, 0.02);
    EXPECT_NEAR(right / double(n), 0.5, 0.02);

    double meanAbsW = 0;
    for (int i = 0; i < n; ++i) {
        const pf::Quat q = Random::RotationUniform();
        ASSERT_NEAR(glm::length(q), 1.f, 1e-5f);
        // q and -q are the same rotation, so the sign of w is dropped; the expected mean is about
        // 0.424.
        meanAbsW += std::abs(q.w);
    }
    // Uniform on the unit 3-sphere, w has density (2/pi) sqrt(1 - w^2): E|w| = 4 / (3 pi).
    EXPECT_NEAR(meanAbsW / n, 4.0 / (3.0 * 3.14159265358979), 0.01);
}

TEST_F(RandomTest, EngineInitSeeds) {
    const float a = Random::Value();
    // The first engine must be shut down before the second is initialised; TearDown then closes
    // the second. The same seed as in the fixture has to give the same first value.
    Engine::Shutdown();
    Engine::Init({.clock = clock, .seed = 7});
    EXPECT_EQ(Random::Value(), a);
}

}  // namespace
