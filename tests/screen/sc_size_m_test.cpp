/*
 * Drives ScSizeM through a simulated device and checks the screen metrics, turn angle and change
 * events it publishes. ScSizeM's results are static, so a test changes the virtual device, runs a
 * frame, and only then reads them. The fixture's three handlers append digits to one log, which
 * shows both whether events fired and in what order. The last test builds its own worlds to check
 * sizes derived from pixels and dpi.
 */
#include "screen/sc_size_m.h"

#include "fluid/fluid_test_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ScSizeMTest : public ::testing::Test {
protected:
    void SetUp() override {
        FluidWorldConfig c;
        c.width = 1080;
        c.height = 2400;
        c.dpi = 0.f;
        w = std::make_unique<FluidTestWorld>(c);
        // Registered before any frame runs, so the events of the very first frame land in the log
        // too.
        ScSizeM::AddEventSizeChanged0([this] { log += "0"; });
        ScSizeM::AddEventSizeChanged1([this] { log += "1"; });
        ScSizeM::AddEventSizeChanged2([this] { log += "2"; });
    }
    std::unique_ptr<FluidTestWorld> w;
    std::string log;
};

TEST_F(ScSizeMTest, FirstFrameRaisesAllThreeInOrderThenNothing) {
    w->Run(1);
    EXPECT_EQ(log, "012");
    // No size was known before the first frame, so the previous one reads 0 x 0 and cannot count
    // as a turn.
    EXPECT_EQ(ScSizeM::PreScrnW_I, 0);
    EXPECT_EQ(ScSizeM::PreScrnH_I, 0);
    EXPECT_FALSE(ScSizeM::IsRotated);
    EXPECT_TRUE(ScSizeM::OK);
    log.clear();
    w->Run(5);
    EXPECT_EQ(log, "");
}

TEST_F(ScSizeMTest, QuarterTurnIsARotationAndTransposesTheBox) {
    w->Run(1);
    const pf::Vec2 before = ScSizeM::SimAreaHalf;
    pf::VirtualDevice::Turn(pf::DeviceOrientation::LandscapeLeft);
    w->Run(1);
    EXPECT_EQ(ScSizeM::ScrnW_I, 2400);
    EXPECT_TRUE(ScSizeM::IsRotated);
    EXPECT_EQ(ScSizeM::RotateDeg, 90);
    // Portrait half extents swap axes after a quarter turn; the tolerance of 2 units allows for
    // the box not being an exact transpose.
    EXPECT_NEAR(ScSizeM::SimAreaHalf.x, before.y, 2.f);
    EXPECT_NEAR(ScSizeM::SimAreaHalf.y, before.x, 2.f);
    pf::VirtualDevice::Turn(pf::DeviceOrientation::Portrait);  // landscape left -> portrait
    w->Run(1);
    EXPECT_EQ(ScSizeM::RotateDeg, -90);
    // The shorter way round: portrait -> landscape right is a quarter turn clockwise, not 270.
    pf::VirtualDevice::Turn(pf::DeviceOrientation::LandscapeRight);
    w->Run(1);
    EXPECT_EQ(ScSizeM::RotateDeg, -90);
    pf::VirtualDevice::Turn(pf::DeviceOrientation::LandscapeLeft);  // a half turn, the size stays
    // Both landscapes measure 2400 x 1080, so the half turn is announced by hand: from -90 to +90
    // is 180.
    ScSizeM::ScrnRotatedWithoutSizeChange();
    w->Run(1);
    EXPECT_EQ(ScSizeM::RotateDeg, 180);
    pf::VirtualDevice::Turn(pf::DeviceOrientation::Portrait);
    w->Run(1);
    EXPECT_EQ(ScSizeM::RotateDeg, -90);
}

// A transposed size without a new orientation turns back the way the last turn went.
TEST_F(ScSizeMTest, TransposedSizesTurnBackTheWayTheLastTurnWent) {
    w->Run(1);
    // Width, height and expected degrees. With no earlier turn to undo, the first swap counts as
    // +90, and the signs alternate from there.
    const int kSizes[][3] = {{2400, 1080, 90}, {1080, 2400, -90}, {2400, 1080, 90}, {1080, 2400, -90}};
    for (const auto& k : kSizes) {
        pf::VirtualDevice::SetSize(k[0], k[1]);
        w->Run(1);
        EXPECT_TRUE(ScSizeM::IsRotated);
        EXPECT_EQ(ScSizeM::RotateDeg, k[2]) << k[0] << "x" << k[1];
    }
    pf::VirtualDevice::Turn(pf::DeviceOrientation::LandscapeRight);  // the screen turns -90
    w->Run(1);
    EXPECT_EQ(ScSizeM::RotateDeg, -90);
    pf::VirtualDevice::SetSize(1080, 2400);  // then the window alone: back the other way
    w->Run(1);
    EXPECT_EQ(ScSizeM::RotateDeg, 90);
}

TEST(ScSizeMTurn, ShortestTurn) {
    // Results lie above -180 and up to 180 inclusive: 270 - 360 = -90, 450 - 360 = 90, and -180
    // becomes 180.
    const int kCases[][2] = {{0, 0},     {90, 90},   {-90, -90},  {270, -90},
                             {-270, 90}, {180, 180}, {-180, 180}, {450, 90}};
    for (const auto& k : kCases) EXPECT_EQ(ScSizeM::ShortestTurn(k[0]), k[1]) << k[0];
}

TEST_F(ScSizeMTest, ResizesAndForcedEvents) {
    w->Run(1);
    log.clear();
    // Only the height changes, 2400 to 1800, so width and height have not traded places.
    pf::VirtualDevice::SetSize(1080, 1800);  // split screen: no turn
    w->Run(1);
    EXPECT_FALSE(ScSizeM::IsRotated);
    EXPECT_EQ(ScSizeM::PreScrnH_I, 2400);
    pf::VirtualDevice::SetSize(1800, 1080);  // transposed without an orientation report
    w->Run(1);
    EXPECT_TRUE(ScSizeM::IsRotated);
    EXPECT_EQ(ScSizeM::RotateDeg, 90);
    log.clear();
    ScSizeM::ScrnRotatedWithoutSizeChange();
    w->Run(1);
    EXPECT_EQ(log, "012");
    EXPECT_FALSE(ScSizeM::IsRotated);  // nothing turned
    // A screen that is not ready raises nothing and keeps the metrics.
    log.clear();
    // A zero height would make width / height infinite; the 1800 x 1080 metrics must survive
    // instead.
    pf::Screen::ReportSize(1800, 0);
    w->Run(2);
    EXPECT_EQ(log, "");
    EXPECT_EQ(ScSizeM::ScrnH_I, 1080);
    EXPECT_TRUE(std::isfinite(ScSizeM::AspectWH));
    pf::Screen::ReportSize(1000, 1000);  // square: landscape, and not a "transposed" turn
    w->Run(1);
    EXPECT_TRUE(ScSizeM::IsLandscape);
    // A square equals its own transpose, so this forced event with 1000 x 1000 before and after
    // must still not pass for a turn.
    ScSizeM::ScrnRotatedWithoutSizeChange();
    w->Run(1);
    EXPECT_FALSE(ScSizeM::IsRotated);
}

TEST(ScSizeMMetrics, PhysicalSizeAndViewArea) {
    struct Case {
        int w, h;
        float dpi, canv, coef;
    };
    // A dpi of 0 is expected to give the same results as the 65 mm screen. At 200 mm the reference
    // is 1000 + 500 * 120 / 170, about 1352.9.
    const Case cases[] = {
        {1080, 1920, 0.f, 1000.f, 1.f},
        {1080, 1920, 1080.f / 65.f * 25.4f, 1000.f, 1.f},                            // 65 mm short side
        {2000, 2600, 2000.f / 200.f * 25.4f, 1000.f + 500.f * 120.f / 170.f, 0.6f},  // 200 mm
    };
    for (const Case& k : cases) {
        FluidWorldConfig c;
        c.width = k.w;
        c.height = k.h;
        c.dpi = k.dpi;
        FluidTestWorld w(c);
        w.Run(1);
        EXPECT_NEAR(ScSizeM::CanvRefRes, k.canv, 0.05f) << k.dpi;
        EXPECT_NEAR(ScSizeM::PtclTchSizeCoef, k.coef, 1e-4f) << k.dpi;
        // The view area stays 625 whatever the aspect: for 1080 x 1920, sqrt(625 * 0.5625) = 18.75
        // wide and 625 / 18.75 = 33.333 high.
        EXPECT_NEAR(ScSizeM::ViewAreaW * ScSizeM::ViewAreaH, 625.f, 0.01f);
        EXPECT_NEAR(ScSizeM::MaxSimAreaHalf.x - ScSizeM::SimAreaHalf.x, 0.6f, 1e-5f);
        if (k.w == 1080 && k.h == 1920) {
            EXPECT_NEAR(ScSizeM::ViewAreaW, 18.75f, 1e-3f);
            EXPECT_NEAR(ScSizeM::ViewAreaH, 33.333f, 1e-3f);
        }
    }
}

}  // namespace
