/*
 * Checks that a virtual device installed by a test is what the static Screen, Sensors and
 * DeviceInfo queries report, and that turning or tilting it changes those answers consistently.
 * The fixture's tests share that static state, so each one installs its own configuration, drives
 * it through static calls and leaves teardown to clear it. The screen size parser is tested apart
 * from the fixture, since it only turns a string into a size.
 */
#include "platform/device/virtual_device.h"

#include "platform/device/sensors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pf {
namespace {

class VirtualDeviceTest : public ::testing::Test {
protected:
    // These calls clear process-wide state. Without them a locked orientation or an enabled gyro
    // would carry over into the next test.
    void TearDown() override {
        VirtualDevice::Uninstall();
        Screen::Reset();
        Sensors::Reset();
        DeviceInfo::Reset();
    }
};

TEST_F(VirtualDeviceTest, InstallReportsEverything) {
    VirtualDeviceConfig c;
    c.width = 1080;
    c.height = 2400;
    c.dpi = 400;
    VirtualDevice::Install(c);
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 2400);
    EXPECT_EQ(Screen::dpi(), 400.f);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    EXPECT_TRUE(Sensors::accelerometerSupported());
    EXPECT_EQ(DeviceInfo::deviceType(), DeviceType::Handheld);
}

TEST_F(VirtualDeviceTest, OrientationAndSizeAgree) {
    struct Case {
        // Orientation 0 leaves the choice to the size, while another value wins over it and may
        // swap width and height.
        int w, h, orientation;
        int expW, expH, expO;
    };
    const Case cases[] = {
        {1080, 2400, 0, 1080, 2400, 1},  // from the aspect
        {2400, 1080, 0, 2400, 1080, 3},
        {1080, 2400, 3, 2400, 1080, 3},  // a portrait size asked for in landscape is turned
        {2400, 1080, 2, 1080, 2400, 2},
        {1000, 1000, 4, 1000, 1000, 4},  // square: nothing to turn
    };
    for (const Case& k : cases) {
        VirtualDeviceConfig c;
        c.width = k.w;
        c.height = k.h;
        c.orientation = k.orientation;
        VirtualDevice::Install(c);
        EXPECT_EQ(Screen::width(), k.expW) << k.w << "x" << k.h << " o" << k.orientation;
        EXPECT_EQ(Screen::height(), k.expH);
        EXPECT_EQ(int(Screen::orientation()), k.expO);
    }
}

TEST_F(VirtualDeviceTest, TurningTransposesTheSizeAndMovesTheInsets) {
    VirtualDeviceConfig c;
    c.width = 1000;
    c.height = 2000;
    c.insetTop = 100;  // a notch at the device's top edge
    VirtualDevice::Install(c);
    // The rect is x, y, width, height with y counted up from the bottom, so a top notch of 100
    // leaves y at 0 and cuts the height to 2000 - 100 = 1900.
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1000, 1900}));

    VirtualDevice::Turn(DeviceOrientation::LandscapeLeft);  // the top edge is now on the left
    EXPECT_EQ(Screen::width(), 2000);
    EXPECT_EQ(Screen::height(), 1000);
    EXPECT_EQ(Screen::safeArea(), (Rect{100, 0, 1900, 1000}));

    VirtualDevice::Turn(DeviceOrientation::LandscapeRight);  // half turn: size kept, notch on the right
    EXPECT_EQ(Screen::width(), 2000);
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1900, 1000}));

    VirtualDevice::Turn(DeviceOrientation::PortraitUpsideDown);
    EXPECT_EQ(Screen::width(), 1000);
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 100, 1000, 1900}));

    // A locked screen does not follow the device.
    Screen::SetOrientation(ScreenOrientation::PortraitUpsideDown);
    VirtualDevice::Turn(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::PortraitUpsideDown);
    EXPECT_EQ(Screen::width(), 1000);
}

TEST_F(VirtualDeviceTest, SensorsRejectNonFiniteReadings) {
    VirtualDevice::Install({});
    VirtualDevice::SetTilt({0.2f, -1.f, 0.f});
    // One NAN component drops the whole reading, so the tilt set just before is read back below,
    // unnormalised.
    VirtualDevice::SetAcceleration({NAN, 0.f, 0.f});
    EXPECT_EQ(Sensors::acceleration(), Vec3(0.2f, -1.f, 0.f));
    Sensors::SetGyroEnabled(true);
    EXPECT_EQ(Sensors::gravity(), Vec3(0.2f, -1.f, 0.f));
    VirtualDevice::TiltBy(0.1f, 0.f);
    // TiltBy rotates the vector: its length holds while x moves away from 0.2.
    EXPECT_NEAR(glm::length(Sensors::acceleration()), glm::length(Vec3(0.2f, -1.f, 0.f)), 1e-5f);
    EXPECT_NE(Sensors::acceleration().x, 0.2f);
}

// Each side may reach 8192 and the area 8192 * 4096 pixels, so 8193x100 fails on its width and
// 8192x4097 on its area.
TEST(ParseScreenSize, AcceptsOnlyPlausibleSizes) {
    EXPECT_EQ(ParseScreenSize("1080x2400"), (Vec2Int{1080, 2400}));
    EXPECT_EQ(ParseScreenSize("640X480"), (Vec2Int{640, 480}));
    EXPECT_EQ(ParseScreenSize("8192x4096"), (Vec2Int{8192, 4096}));
    EXPECT_EQ(ParseScreenSize("1x8192"), (Vec2Int{1, 8192}));
    for (const char* bad : {"", "1080", "x2400", "1080x", "0x100", "-5x100", "10x99999", "1080x2400px",
                            "ax b", "8193x100", "16384x16384", "8192x4097", "4097x8192"})
        EXPECT_FALSE(ParseScreenSize(bad).has_value()) << bad;
}

}  // namespace
}  // namespace pf
