// What a user feels: the same motion at any frame rate, a finger that carries the fluid, calm at
// every size.
#include "fluid/feel_probe.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

using Action = std::function<feel::DragFigures(FluidTestWorld&)>;

feel::DragFigures TapAction(FluidTestWorld& w) {
    feel::Tap(w, {0.f, 0.f});
    feel::DragFigures r;
    static_cast<feel::Figures&>(r) = feel::After(w);
    return r;
}

feel::DragFigures TiltAction(FluidTestWorld& w) {
    pf::VirtualDevice::SetTilt({0.3f, -0.66f, -0.69f});
    feel::DragFigures r;
    static_cast<feel::Figures&>(r) = feel::After(w);
    return r;
}

feel::DragFigures DragAction(FluidTestWorld& w) {
    return feel::Drag(w, 8.f, 30.f);
}

// One settled fluid per scenario, played again from the same state at each frame rate.
class FrameRateFixture {
public:
    explicit FrameRateFixture(EnumParticleCnt n = EnumParticleCnt::NUM_4K) : world(Config(n)) {
        pf::VirtualDevice::SetTilt(kLevel);
        world.RunSeconds(4.0);
        settled = world.Particles();
    }
    feel::DragFigures Play(const Action& act, double hz) {
        world.SetHz(60.0);
        pf::VirtualDevice::SetTilt(kLevel);
        world.Run(2);  // the tilt sensing sees the level reading again
        world.fluid()->BufPtcl()->SetData(settled);
        world.SetHz(hz);
        return act(world);
    }

    static FluidWorldConfig Config(EnumParticleCnt n) {
        FluidWorldConfig c;
        c.particles = n;
        return c;
    }
    static constexpr pf::Vec3 kLevel{0.f, -0.7071f, -0.7071f};
    FluidTestWorld world;
    std::vector<PtclDataStruct> settled;
};

struct RateCase {
    const char* name;
    Action act;
};

class FrameRateTest : public ::testing::TestWithParam<RateCase> {};

// A tap, a tip of the device and a drag move the fluid alike at 30, 120 and 240 frames a second
// as at 60: the sound peak within 0.1 s, the mean speed 0.5 s later and the coverage then agree
// within 15 %.
TEST_P(FrameRateTest, SameMotionAtEveryRate) {
    FrameRateFixture f;
    const feel::DragFigures ref = f.Play(GetParam().act, 60.0);
    ASSERT_GT(ref.peak, 1.f);
    ASSERT_GT(ref.meanSpeed, 0.02f);
    for (double hz : {30.0, 120.0, 240.0}) {
        const feel::DragFigures r = f.Play(GetParam().act, hz);
        EXPECT_NEAR(r.peak, ref.peak, 0.15f * ref.peak) << hz << " Hz";
        EXPECT_NEAR(r.meanSpeed, ref.meanSpeed, 0.15f * ref.meanSpeed) << hz << " Hz";
        EXPECT_NEAR(r.coverage, ref.coverage, 0.15f * ref.coverage) << hz << " Hz";
        EXPECT_NEAR(r.pathMedianSpeed, ref.pathMedianSpeed, 0.15f * ref.pathMedianSpeed) << hz << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, FrameRateTest,
                         ::testing::Values(RateCase{"Tap", &TapAction}, RateCase{"Tilt", &TiltAction},
                                           RateCase{"Drag", &DragAction}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// A finger crossing the screen at 30 units/s carries the fluid (of the app's 8192 particles) along:
// near its path the fluid moves at 3 units/s or more, most of it the way the finger went.
TEST(FingerDrag, CarriesTheFluidAlongThePath) {
    FrameRateFixture f(EnumParticleCnt::NUM_8K);
    const feel::DragFigures r = f.Play(&DragAction, 60.0);
    ASSERT_GT(r.pathCount, 100);
    EXPECT_GE(r.pathMedianSpeed, 3.f);
    EXPECT_GE(r.pathMeanAlong, 0.4f * r.pathMedianSpeed);
    // The way back carries it back.
    f.world.fluid()->BufPtcl()->SetData(f.settled);
    const feel::DragFigures back = feel::Drag(f.world, -8.f, 30.f);
    EXPECT_LE(back.pathMeanAlong, -0.4f * back.pathMedianSpeed);
}

struct CalmCase {
    const char* name;
    int w, h;
    const char* content;
};

class CalmTest : public ::testing::TestWithParam<CalmCase> {};

// Left alone after it was made, the fluid (of the app's 8192 particles) is silent and still within
// 6 s on any screen the window can take.
TEST_P(CalmTest, SilentAndStillWithinSixSeconds) {
    const CalmCase& k = GetParam();
    FluidWorldConfig c;
    c.particles = EnumParticleCnt::NUM_8K;
    c.width = k.w;
    c.height = k.h;
    c.content = k.content;
    FluidTestWorld w(c);
    w.RunSeconds(6.0);
    const FluidSnapshotStats s = w.Stats();
    EXPECT_EQ(s.nan, 0);
    EXPECT_LE(s.peak_sound, 0.3f);
    EXPECT_LT(s.mean_speed, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CalmTest,
                         ::testing::Values(CalmCase{"Square100", 100, 100, ""},
                                           CalmCase{"Wide", 4000, 300, ""}, CalmCase{"Tall", 300, 4000, ""},
                                           CalmCase{"Landscape", 2400, 1080, ""}),
                         [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace

namespace {

struct LongFrameCase {
    const char* name;
    double hz;       // frames a second from the start
    double seconds;  // run for, calm over the last second
    double stall;    // > 0: a tap and then one frame this long, instead
};

class LongFrameTest : public ::testing::TestWithParam<LongFrameCase> {};

// However long the frames (down to one a second) or a single stall of 2 s right after a tap, the
// fluid (of the app's 8192 particles) stays finite and inside the grid, and calms. (At one frame a
// second it runs at a fifth of the clock's speed.)
TEST_P(LongFrameTest, StaysStableAndCalms) {
    const LongFrameCase& k = GetParam();
    FluidWorldConfig c;
    c.particles = EnumParticleCnt::NUM_8K;
    c.hz = k.hz;
    const feel::AloneFigures a = k.stall > 0.0 ? feel::AfterStall(c, k.stall) : feel::Alone(c, k.seconds);
    EXPECT_EQ(a.nan, 0);
    EXPECT_TRUE(a.inside);
    EXPECT_LE(a.latePeak, 0.3f);
    EXPECT_LT(a.lateMean, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Frames, LongFrameTest,
                         ::testing::Values(LongFrameCase{"OneHz", 1.0, 30.0, 0.0},
                                           LongFrameCase{"SixHz", 6.0, 7.0, 0.0},
                                           LongFrameCase{"StallTwoSeconds", 60.0, 6.0, 2.0}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// A shake far above the flow cap moves the fluid alike at 60, 120 and 240 frames a second.
TEST(HardShake, SameAtEveryRate) {
    FluidWorldConfig c;
    const feel::ShakeFigures ref = feel::Shake(c);
    ASSERT_GT(ref.meanSpeed, 1.f);
    for (double hz : {120.0, 240.0}) {
        c.hz = hz;
        const feel::ShakeFigures s = feel::Shake(c);
        EXPECT_NEAR(s.meanSpeed, ref.meanSpeed, 0.15f * ref.meanSpeed) << hz << " Hz";
    }
}

}  // namespace
