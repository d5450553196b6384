/*
 * Drives the gyro component by hand in a fluid test world: each tick sets the virtual
 * acceleration, then steps the component once, and the tests read the acceleration change, the
 * flow or the shadow centre. The fixture first ticks the start-up hold away, because a held
 * component reports no change.
 */
#include "screen/gyro_m.h"

#include "fluid/fluid_test_world.h"

#include <gtest/gtest.h>

namespace {

class GyroTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.Run(1);
        g = w.scene.gyro;
        g->StopWhile(0);
        while (g->avoidCnt() > 0) g->Tick(1.f / 60.f);  // past the start-up hold
        g->Tick(1.f / 60.f);
    }
    pf::Vec2 flow() { return w.scene.flow->FlowValue(); }
    void tick(pf::Vec3 acc, float dt = 1.f / 60.f) {
        pf::VirtualDevice::SetAcceleration(acc);
        g->Tick(dt);
    }
    FluidTestWorld w;
    GyroM* g = nullptr;
};

TEST_F(GyroTest, FlowIsTheChangeTimesThousandAndTilt) {
    const pf::Vec3 rest = pf::Input::acceleration();
    tick(rest);
    EXPECT_EQ(flow(), pf::Vec2(0.f));
    tick(rest + pf::Vec3(0.01f, -0.02f, 0.f));
    EXPECT_NEAR(flow().x, 10.f, 1e-2f);
    EXPECT_NEAR(flow().y, -20.f, 1e-2f);
    // The slider scales the flow when it is read: 10 becomes 20 with no new tick.
    w.scene.flow->SetSliderVal(0, 2.f);
    EXPECT_NEAR(flow().x, 20.f, 2e-2f);
    w.scene.flow->SetSliderVal(0, 0.f);
    EXPECT_EQ(flow(), pf::Vec2(0.f));
}

TEST_F(GyroTest, HoldsAfterChangesAndLongFrames) {
    const pf::Vec3 rest = pf::Input::acceleration();
    g->OnScrnSizeChanged();  // 60 frames
    // Ten of the 60 held frames pass here, which leaves 50; the shorter request for 30 must not
    // replace them.
    for (int i = 0; i < 10; ++i) tick(rest + pf::Vec3(0.1f * float(i % 2), 0.f, 0.f));
    g->StopWhile(30);  // does not shorten the hold
    EXPECT_EQ(g->avoidCnt(), 50);
    for (int i = 0; i < 50; ++i) {
        tick(rest + pf::Vec3(0.1f * float(i % 2), 0.f, 0.f));
        ASSERT_EQ(g->AccelDiff, pf::Vec3(0.f)) << i;
    }
    tick(rest + pf::Vec3(0.1f, 0.f, 0.f), 0.6f);  // a stall
    EXPECT_EQ(g->AccelDiff, pf::Vec3(0.f));
    // The stalled frame pushed nothing, yet its reading became the new reference, so returning to
    // rest gives -0.1.
    tick(rest);  // the next normal frame pushes again
    EXPECT_NEAR(g->AccelDiff.x, -0.1f, 1e-6f);
}

// The hold after a change lasts as many seconds at any frame rate: a size change 1 s, a generation
// 0.5 s, a turn 1.5 s.
TEST_F(GyroTest, HoldsForSecondsNotFrames) {
    const pf::Vec3 rest = pf::Input::acceleration();
    struct Case {
        int stop;
        double seconds;
    };
    for (const Case k : {Case{60, 1.0}, Case{30, 0.5}, Case{90, 1.5}}) {
        for (const double hz : {30.0, 60.0, 240.0}) {
            tick(rest);
            g->StopWhile(k.stop);
            int held = 0;
            for (int i = 0; i < 1000; ++i) {
                // The offset alternates between 0.1 and 0.2, never 0, so the first tick after the
                // hold differs from the one before and ends the loop.
                tick(rest + pf::Vec3(0.1f * float(i % 2 + 1), 0.f, 0.f), float(1.0 / hz));
                if (g->AccelDiff != pf::Vec3(0.f)) break;
                ++held;
            }
            // For example, 90 held for 1.5 s is 45 ticks at 30 Hz and 360 at 240 Hz, well inside
            // the loop's 1000.
            EXPECT_EQ(held, int(k.seconds * hz + 0.5)) << k.stop << " at " << hz << " Hz";
        }
    }
}

TEST_F(GyroTest, FlatDeviceKeepsTheShadowCentre) {
    g->Gravity2D = {0.3f, 0.f};  // length 0.3: lying flat
    const pf::Vec2 before = g->shadowCenter();
    g->calcShadowPosAndLightRay(1.f);
    EXPECT_EQ(g->shadowCenter(), before);
    g->Gravity2D = {-1.f, 0.f};
    // The centre approaches its goal gradually, hence the many steps before it is compared.
    for (int i = 0; i < 2000; ++i) g->calcShadowPosAndLightRay(1.f);
    EXPECT_NEAR(g->shadowCenter().x, -0.8f, 1e-2f);
    EXPECT_NEAR(g->ShadowDir.x, -1.f, 1e-2f);
}

}  // namespace
