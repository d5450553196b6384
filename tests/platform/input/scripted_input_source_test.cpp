#include "platform/input/scripted_input_source.h"

#include "platform/device/sensors.h"
#include "platform/device/virtual_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace pf {
namespace {

class ScriptedInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        VirtualDeviceConfig c;
        c.width = 1000;
        c.height = 2000;
        VirtualDevice::Install(c);
        Input::AddSource(&src);
    }
    void TearDown() override {
        Input::Reset();
        VirtualDevice::Uninstall();
        Screen::Reset();
        Sensors::Reset();
    }
    // Runs frames of 1/60 s until `t`.
    void runUntil(double t) {
        while (now <= t + 1e-9) {
            Input::Poll(now);
            now += 1.0 / 60.0;
        }
    }
    ScriptedInputSource src;
    double now = 10.0;  // the script's clock starts at its first pump, whatever the engine's time
};

TEST_F(ScriptedInputTest, TouchesFireAtTheirTimeInScreenFractions) {
    ASSERT_TRUE(src.LoadText(R"({"events":[
        {"t":0.5,"type":"down","id":0,"x":0.5,"y":0.25},
        {"t":0.6,"type":"move","id":0,"x":0.6,"y":0.25},
        {"t":0.7,"type":"up","id":0,"x":0.6,"y":0.25}]})"));
    runUntil(10.49);
    EXPECT_EQ(Input::touchCount(), 0);
    runUntil(10.5);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(500, 500));  // origin bottom left
    runUntil(10.6);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(600, 500));
    runUntil(10.7);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(src.done());
}

TEST_F(ScriptedInputTest, DeviceEventsDriveTheVirtualDevice) {
    ASSERT_TRUE(src.LoadText(R"({"events":[
        {"t":0,"type":"tilt","x":0.2,"y":-1,"z":0},
        {"t":0.1,"type":"orientation","value":3},
        {"t":0.2,"type":"size","w":1200,"h":1100},
        {"t":0.3,"type":"dpi","value":160},
        {"t":0.4,"type":"key","key":"back"}]})"));
    runUntil(0.0 + 10);
    EXPECT_EQ(Sensors::acceleration(), Vec3(0.2f, -1.f, 0.f));
    runUntil(10.1);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::width(), 2000);
    runUntil(10.3);
    EXPECT_EQ(Screen::width(), 1200);
    EXPECT_EQ(Screen::dpi(), 160.f);
    runUntil(10.4);
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    Input::Poll(now);  // released in the next frame
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
}

TEST_F(ScriptedInputTest, BadInputIsSkippedOrRefused) {
    EXPECT_FALSE(src.LoadText("not json"));
    EXPECT_FALSE(src.LoadText(R"({"evts":[]})"));
    EXPECT_EQ(src.eventCount(), 0u);
    ASSERT_TRUE(src.LoadText(R"({"events":[
        {"t":0.2,"type":"down","x":0.5,"y":0.5},
        {"t":0.1,"type":"jump"},
        {"t":-1,"type":"down","x":0,"y":0},
        {"t":0.1,"type":"down","x":"a","y":0},
        {"t":0.1,"type":"size","w":0,"h":10},
        {"t":0.1,"type":"orientation","value":9},
        7,
        {"t":0.1,"type":"tilt","x":0.5}]})"));
    EXPECT_EQ(src.eventCount(), 1u);
    EXPECT_EQ(src.skipped(), 7);
    runUntil(10.2);
    EXPECT_EQ(Input::touchCount(), 1);
}

// The example scripts kept with the tests must stay loadable and free of skipped events.
TEST(ExampleScripts, AllLoadCleanly) {
    const char* root = std::getenv("SLOSH_SOURCE_DIR");
    if (!root) root = SLOSH_TEST_SOURCE_DIR;
    int n = 0;
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(root) / "tests/scripts")) {
        if (f.path().extension() != ".json") continue;
        ScriptedInputSource s;
        EXPECT_TRUE(s.LoadFile(f.path().string())) << f.path() << ": " << s.error();
        EXPECT_EQ(s.skipped(), 0) << f.path();
        EXPECT_GT(s.eventCount(), 0u) << f.path();
        ++n;
    }
    EXPECT_GE(n, 5);
}

}  // namespace
}  // namespace pf
