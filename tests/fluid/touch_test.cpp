#include "fluid/fluid_test_world.h"

#include "core/update_m.h"
#include "fluid/auto_tap_ctrler.h"

#include <gtest/gtest.h>

namespace {

class TouchTest : public ::testing::Test {
protected:
    void SetUp() override { w.Run(1); }
    PtclTchCtrler& tch() { return *w.scene.tch; }
    FluidTestWorld w;
};

TEST_F(TouchTest, HeldFingerAndTapRecords) {
    ASSERT_FLOAT_EQ(ScSizeM::PtclTchSizeCoef, 1.f);  // a 65 mm wide phone
    struct Case {
        const char* what;
        float t, moveAmt;
        bool end;
        float rad, power;
    };
    const Case cases[] = {
        {"just down", 0.f, 0.f, false, 0.3f * 2.9f, 0.05f}, {"held 1 s", 1.f, 0.f, false, 2.9f, 0.3f},
        {"tap", 0.1f, 0.2f, true, 0.8f * 2.9f, 20.f},       {"slow lift", 0.5f, 0.2f, true, 2.9f, 0.3f},
        {"moved lift", 0.1f, 0.7f, true, 2.9f, 0.3f},
    };
    for (const Case& k : cases) {
        const int before = tch().TchDataCnt();
        if (k.end)
            tch().TchEnd({1.f, 2.f}, k.t, k.moveAmt);
        else
            tch().TchKeep({1.f, 2.f}, k.t);
        ASSERT_EQ(tch().TchDataCnt(), before + 1) << k.what;
        const PtclTchDataStruct& d = tch().PendingAt(before);
        EXPECT_NEAR(d.rad, k.rad, 1e-5f) << k.what;
        EXPECT_NEAR(d.radSq, k.rad * k.rad, 1e-4f) << k.what;
        EXPECT_NEAR(d.power, k.power, 1e-5f) << k.what;
    }
}

TEST_F(TouchTest, DragLaysRecordsAlongThePath) {
    tch().TchDrag({0.f, 0.f}, {1.65f, 0.f}, 1.65f, 0.2f);
    ASSERT_EQ(tch().TchDataCnt(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(tch().PendingAt(i).pos.x, 1.65f - 0.275f * float(i),
                    1e-5f);  // from the current point back
        EXPECT_NEAR(tch().PendingAt(i).rad, 2.9f, 1e-5f);
        EXPECT_NEAR(tch().PendingAt(i).power, 0.3f, 1e-5f);
    }
}

TEST_F(TouchTest, CapDropsExtraRecordsAndUploadEmpties) {
    for (int i = 0; i < 250; ++i) tch().AddData({0.f, 0.f}, 1.f, 1.f);
    EXPECT_EQ(tch().TchDataCnt(), PtclTchCtrler::MAX_TCH_DATA_CNT);
    // Broken input never reaches the solver, and an absurd drag does not spin.
    tch().GetTchBuffer();
    // The buffer was just taken, so a count of zero afterwards shows that both records were
    // refused.
    tch().AddData({NAN, 0.f}, 1.f, 1.f);
    tch().AddData({0.f, 0.f}, INFINITY, 1.f);
    EXPECT_EQ(tch().TchDataCnt(), 0);
    tch().TchDrag({0.f, 0.f}, {1e30f, 0.f}, 1e30f, 1.f);
    EXPECT_EQ(tch().TchDataCnt(), PtclTchCtrler::MAX_TCH_DATA_CNT);
    tch().TchDrag({0.f, 0.f}, {1.f, 0.f}, NAN, 1.f);
    w.Run(1);  // the solver uploads
    EXPECT_EQ(tch().TchDataCnt(), 0);
}

TEST_F(TouchTest, AutoTapperTapsAboutOneFrameInTenAtFrequencyOne) {
    AutoTapCtrler* a = w.scene.autoTap;
    a->SetSliderVal(0, 1.f);  // subscribes at once
    EXPECT_TRUE(UpdateM::EvtUpdate.Contains(HCallback<>(a, &AutoTapCtrler::onUpdate)));
    int taps = 0;
    for (int i = 0; i < 1000; ++i) {
        const int before = tch().TchDataCnt();
        a->onUpdate();
        if (tch().TchDataCnt() > before) {
            ++taps;
            const PtclTchDataStruct& d = tch().PendingAt(before);
            EXPECT_GE(d.power, 0.55f * 20.f - 1e-4f);
            EXPECT_LE(d.power, 0.65f * 20.f + 1e-4f);
            EXPECT_LE(std::fabs(d.pos.x), ScSizeM::ViewAreaW * 0.5f + 1e-3f);
        }
        // Emptying the list each round keeps it below its cap; once full, the count would stop
        // rising and later taps would go unseen.
        tch().GetTchBuffer();
    }
    EXPECT_GT(taps, 60);
    EXPECT_LT(taps, 140);
    a->SetSliderVal(0, 0.5f);  // between two positive values: stays subscribed
    EXPECT_TRUE(UpdateM::EvtUpdate.Contains(HCallback<>(a, &AutoTapCtrler::onUpdate)));
    a->SetSliderVal(0, 0.f);
    EXPECT_FALSE(UpdateM::EvtUpdate.Contains(HCallback<>(a, &AutoTapCtrler::onUpdate)));
}

// A frequency stored by an earlier run taps from the start, without touching the slider: the
// tapper subscribes when it is enabled, not only when the value changes.
TEST(AutoTapStart, AStoredFrequencyTapsAfterARelaunch) {
    AutoTapCtrler::s_fallbackFrequency = 10.f;  // a tap every frame
    {
        FluidTestWorld w;
        AutoTapCtrler* a = w.scene.autoTap;
        EXPECT_TRUE(UpdateM::EvtUpdate.Contains(HCallback<>(a, &AutoTapCtrler::onUpdate)))
            << "the frame hub runs the tapper with nobody touching the slider";
        w.Run(3);
        EXPECT_TRUE(UpdateM::EvtUpdate.Contains(HCallback<>(a, &AutoTapCtrler::onUpdate)));
    }
    AutoTapCtrler::s_fallbackFrequency = 0.f;
}

// A scripted tap at the centre reaches the touch controller through the input module only when the
// input module exists; here we check the scripted source and the coordinate conversion agree.
TEST_F(TouchTest, ScreenCentreIsTheSimulationOrigin) {
    EXPECT_EQ(ScSizeM::ScrnPosToWldPos({540.f, 1200.f}), pf::Vec2(0.f, 0.f));
    const pf::Vec2 corner = ScSizeM::ScrnPosToWldPos({1080.f, 2400.f});
    EXPECT_NEAR(corner.x, ScSizeM::ViewAreaW * 0.5f, 1e-3f);
    EXPECT_NEAR(corner.y, ScSizeM::ViewAreaH * 0.5f, 1e-3f);
}

}  // namespace
