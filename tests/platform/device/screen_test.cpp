/*
 * Checks the screen state kept in static members: orientation, size, safe area, density and sleep
 * timeout. Tests feed it what a platform would report, then read the resulting state and the calls
 * a recording host received. Because the state is shared, the fixture resets it before and after
 * each test.
 */
#include "platform/device/screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace pf {
namespace {

// Keeps orientation changes as from-to pairs, so a test can check both their order and that no
// extra turn was announced.
struct RecordingHost : ScreenHost {
    std::vector<std::pair<int, int>> turns;
    std::vector<int> sleeps;
    void OnScreenOrientationChanged(ScreenOrientation f, ScreenOrientation t) override {
        turns.emplace_back(int(f), int(t));
    }
    void OnSleepTimeoutChanged(int s) override { sleeps.push_back(s); }
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::Reset();
        Screen::SetHost(&host);
    }
    void TearDown() override { Screen::Reset(); }
    // As a member, the host outlives TearDown, so it still exists while Screen is being reset.
    RecordingHost host;
};

TEST_F(ScreenTest, AutoRotationFollowsOnlyEnabledFixedOrientations) {
    Screen::SetOrientation(ScreenOrientation::AutoRotation);
    Screen::ReportDeviceOrientation(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    Screen::ReportDeviceOrientation(DeviceOrientation::FaceUp);  // lying flat: no turn
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    // Disabled before the device reports that pose, so the report is remembered but does not turn
    // the screen.
    Screen::SetAutorotateToPortraitUpsideDown(false);
    Screen::ReportDeviceOrientation(DeviceOrientation::PortraitUpsideDown);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    // Enabling it while the device is held that way turns the screen.
    Screen::SetAutorotateToPortraitUpsideDown(true);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::PortraitUpsideDown);
    // Two turns only: 1 to 3 into LandscapeLeft, then 3 to 2 into PortraitUpsideDown. Lying flat
    // and the disabled pose told the host nothing.
    EXPECT_EQ(host.turns, (std::vector<std::pair<int, int>>{{1, 3}, {3, 2}}));
}

TEST_F(ScreenTest, FixedModeTurnsAtOnceAndIgnoresTheDevice) {
    Screen::SetOrientation(ScreenOrientation::LandscapeRight);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeRight);
    Screen::ReportDeviceOrientation(DeviceOrientation::Portrait);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeRight);
    Screen::SetOrientation(static_cast<ScreenOrientation>(9));  // nonsense: ignored
    EXPECT_EQ(Screen::orientationMode(), ScreenOrientation::LandscapeRight);
    // Only the first SetOrientation caused a turn; the device report and the invalid mode did not.
    EXPECT_EQ(host.turns.size(), 1u);
}

TEST_F(ScreenTest, ReportedValuesAreSanitised) {
    Screen::ReportSize(-5, 800);
    Screen::ReportDpi(-1.f);
    EXPECT_EQ(Screen::width(), 0);
    EXPECT_EQ(Screen::dpi(), 0.f);
    Screen::ReportSize(1000, 2000);
    Screen::ReportSafeArea({0, 100, 1000, 5000});  // taller than the screen: clamped
    // The top edge stays at 100 and the height is cut to what is left: 2000 - 100 = 1900.
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 100, 1000, 1900}));
    Screen::ReportSafeArea({});  // unknown: the full screen
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1000, 2000}));
}

TEST_F(ScreenTest, SleepTimeoutReachesTheHost) {
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);
    EXPECT_EQ(host.sleeps, std::vector<int>{SleepTimeout::NeverSleep});
}

}  // namespace
}  // namespace pf
