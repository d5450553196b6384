#include "platform/input/scripted_input_source.h"

#include "platform/device/sensors.h"
#include "platform/device/virtual_device.h"

#include <gtest/gtest.h>

#include "support/bounded_run.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pf {
namespace {

// Gives each test a virtual screen of 1000 by 2000 and a source registered with Input. Input,
// Screen, Sensors and the virtual device are global, so TearDown clears them all for the tests
// that follow.
class ScriptedInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        VirtualDeviceConfig c;
        c.width = 1000;
        c.height = 2000;
        VirtualDevice::Install(c);
        // Input is given the address of a fixture member, so `src` must stay in place for as long
        // as frames are polled.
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
        // `now` carries over between calls, so each call goes on with the next frame. The small
        // margin lets the frame meant to fall on `t` run even when the repeated adding of 1/60 has
        // put it slightly above.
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
    // The last frame here is at about 10.483, so the next call polls just the one at 10.5. That
    // matters for the phase check, since Began would be gone after one more frame.
    runUntil(10.49);
    EXPECT_EQ(Input::touchCount(), 0);
    runUntil(10.5);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(500, 500));  // origin bottom left
    runUntil(10.6);
    // Fractions scale with the virtual screen: 0.6 × 1000 = 600 and 0.25 × 2000 = 500.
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
    // Runs the single frame at 10.0, the first pump, in which an event at t = 0 is already due.
    runUntil(0.0 + 10);
    EXPECT_EQ(Sensors::acceleration(), Vec3(0.2f, -1.f, 0.f));
    runUntil(10.1);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    // Turning to landscape swaps the 1000 by 2000 screen, so the width becomes 2000 before the
    // size event sets 1200.
    EXPECT_EQ(Screen::width(), 2000);
    runUntil(10.3);
    EXPECT_EQ(Screen::width(), 1200);
    EXPECT_EQ(Screen::dpi(), 160.f);
    runUntil(10.4);
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    // One key event in the script makes both the press and the release. The poll is a single
    // frame, because GetKeyUp holds only for the frame of the release.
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
    // Only the first of the eight entries is kept. The others have an unknown type, a negative
    // time, text for a coordinate, a zero width, an orientation out of range, a bare number for an
    // event, and a tilt with only x.
    EXPECT_EQ(src.skipped(), 7);
    runUntil(10.2);
    // The kept event has no id and still makes a touch.
    EXPECT_EQ(Input::touchCount(), 1);
}

// Numbers beyond what the fields can hold: ids and sizes are refused before any conversion (a
// touch id of 2^31 was undefined behaviour), far-away coordinates are held to a finite range.
TEST_F(ScriptedInputTest, OutOfRangeNumbersAreRefusedOrHeld) {
    const struct {
        const char* event;
        bool kept;
    } cases[] = {
        {R"({"t":0,"type":"down","id":2147483648,"x":0.5,"y":0.5})", false},
        {R"({"t":0,"type":"down","id":1e300,"x":0.5,"y":0.5})", false},
        {R"({"t":0,"type":"down","id":1001,"x":0.5,"y":0.5})", false},
        {R"({"t":0,"type":"down","id":1000,"x":0.5,"y":0.5})", true},
        {R"({"t":0,"type":"down","x":1e300,"y":-1e300})", true},
        {R"({"t":0,"type":"tilt","x":1e300,"y":1,"z":-1e300})", true},
        {R"({"t":0,"type":"size","w":8193,"h":100})", false},
        {R"({"t":0,"type":"size","w":8192,"h":8192})", false},
        {R"({"t":0,"type":"size","w":8192,"h":4096})", true},
        {R"({"t":0,"type":"dpi","value":1e300})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        // A script whose only event is refused is refused as a whole.
        EXPECT_EQ(src.LoadText(std::string(R"({"events":[)") + c.event + "]}"), c.kept);
        EXPECT_EQ(src.eventCount(), c.kept ? 1u : 0u);
    }
    ASSERT_TRUE(src.LoadText(R"({"events":[{"t":0,"type":"down","id":3,"x":1e300,"y":0.5}]})"));
    runUntil(now);
    ASSERT_EQ(Input::touchCount(), 1) << "a finite, far-away finger";
    EXPECT_TRUE(std::isfinite(Input::GetTouch(0).position.x));
}

// The timeline is read as a document would be: the last of repeated members counts, nested
// values are no numbers, and whatever is not a list of objects is refused or skipped.
TEST_F(ScriptedInputTest, DocumentShapesReadLikeADocument) {
    // In the last case the list under "other" is ignored, and four of the five entries are
    // skipped: an array for an event, an array and an object for x, and an x repeated with text
    // last. The fifth repeats x with 0.5 last and is kept. When "events" itself is repeated, only
    // the last list counts, so two events followed by a list of one give 1, and a final 7 refuses
    // the script.
    const struct {
        const char* text;
        bool loads;
        size_t events;
        int skipped;
    } cases[] = {
        {R"([{"events":[]}])", false, 0, 0},
        {R"("events")", false, 0, 0},
        {R"({"events":{"t":0}})", false, 0, 0},
        {R"({"events":[{"t":0,"type":"up","x":0,"y":0}]} trailing)", false, 0, 0},
        {R"({"events":[{"t":0,"type":"up","x":0,"y":0}],"events":7})", false, 0, 0},
        {R"({"events":7,"events":[{"t":0,"type":"up","x":0,"y":0}]})", true, 1, 0},
        {R"({"events":[{"t":0,"type":"up","x":0,"y":0},{"t":0,"type":"up","x":0,"y":0}],
             "events":[{"t":0,"type":"up","x":0,"y":0}]})",
         true, 1, 0},
        {R"({"other":{"events":[1,2]},"events":[[1],{"t":0,"type":"up","x":[0],"y":0},
             {"t":0,"type":"up","x":{"v":1},"y":0},{"t":0,"type":"up","x":1,"y":1,"x":"a"},
             {"t":0,"type":"up","x":"a","y":1,"x":0.5}]})",
         true, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(src.LoadText(c.text), c.loads) << src.error();
        EXPECT_EQ(src.eventCount(), c.events);
        EXPECT_EQ(src.skipped(), c.skipped);
    }
}

// A refused script says why in words a user can act on: where the text broke, or that nothing in
// it can be played (a script of only broken events would otherwise play nothing, silently).
TEST_F(ScriptedInputTest, RefusalsSayWhere) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"{\"events\":[\n  {\"t\":0,\"type\":\"down\",", "near line 2, column 24 (the text ends there"},
        {"{\"events\":[\n  {\"t\":0 \"type\":\"down\"}]}", "near line 2, column 15"},
        {R"({"events":[{"t":-1,"type":"up","x":0,"y":0},{"t":0,"type":"warp"},7]})", "none of its 3 events"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(src.LoadText(c.text));
        EXPECT_NE(src.error().find(c.why), std::string::npos) << src.error();
        EXPECT_EQ(src.eventCount(), 0u);
    }
    EXPECT_TRUE(src.LoadText(R"({"events":[]})")) << "an empty timeline is no mistake";
}

TEST_F(ScriptedInputTest, EventsPastTheLimitAreSkipped) {
    std::string text = R"({"events":[)";
    // `<=` makes MAX_EVENTS + 1 events, one more than the source keeps.
    for (int64_t i = 0; i <= ScriptedInputSource::MAX_EVENTS; ++i)
        text += R"({"t":0,"type":"up","x":0,"y":0},)";
    // Each event was added with a comma after it. Writing the closing bracket over the last comma
    // keeps the JSON valid.
    text.back() = ']';
    text += '}';
    ASSERT_TRUE(src.LoadText(text));
    EXPECT_EQ(int64_t(src.eventCount()), ScriptedInputSource::MAX_EVENTS);
    EXPECT_EQ(src.skipped(), 1);
}

// A device never ends and a FIFO may never send: only regular files of a bounded size are read.
// In a child, so that reading /dev/zero to the end fails the test instead of the machine.
TEST(ScriptFiles, OnlyBoundedRegularFilesAreRead) {
    // The process id keeps test runs that share the temporary directory apart.
    const std::string dir = ::testing::TempDir() + "slosh_script_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string fifo = dir + "/fifo.json", big = dir + "/big.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        std::ofstream f(big, std::ios::binary);
        // The padding alone is as long as the limit, so the brackets around it push the file over.
        // Spaces are valid between JSON brackets, so nothing but the size is wrong with it.
        f << R"({"events":[)" << std::string(size_t(ScriptedInputSource::MAX_SCRIPT_BYTES), ' ') << "]}";
    }
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {"/dev/zero", "not a regular file"}, {fifo, "not a regular file"}, {big, "larger than 16 MiB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const BoundedResult r = RunBounded(
            [&] {
                ScriptedInputSource s;
                // The child reports by its exit code: 1 if the file loaded, 2 if it was refused
                // for another reason, 0 if the error names the expected one.
                if (s.LoadFile(c.path)) return 1;
                return s.error().find(c.why) != std::string::npos ? 0 : 2;
            },
            {.seconds = 20, .memoryMiB = 256});
        // A child ended by a signal has no exit code to judge, so this is checked first and the
        // signal is printed.
        EXPECT_TRUE(r.exited()) << "signal " << r.signal;
        EXPECT_EQ(r.code, 0);
    }
    std::filesystem::remove_all(dir);
}

// A script just under the size limit costs its events, not a document tree of many times its size.
TEST(ScriptFiles, LargeScriptsLoadInBoundedMemory) {
    const std::string path =
        ::testing::TempDir() + "slosh_large_script_" + std::to_string(::getpid()) + ".json";
    const std::string event = R"({"t":1.5,"type":"move","id":3,"x":0.25,"y":0.75,"mouse":false},)";
    // The list is filled to the limit, and the closing event written after the loop is one too
    // many. It has no comma after it, which ends the array properly, and it accounts for the
    // single skipped event expected below.
    const size_t count = size_t(ScriptedInputSource::MAX_EVENTS);
    {
        std::ofstream f(path, std::ios::binary);
        f << R"({"events":[)";
        for (size_t i = 0; i < count; ++i) f << event;
        f << R"({"t":0,"type":"up","x":0,"y":0}]})";
    }
    // Above the byte limit the file would be refused for its size, and the memory needed to read
    // its events would go untested.
    ASSERT_LT(std::filesystem::file_size(path), uint64_t(ScriptedInputSource::MAX_SCRIPT_BYTES));
    const BoundedResult r = RunBounded(
        [&] {
            ScriptedInputSource s;
            if (!s.LoadFile(path)) return 1;
            // Exit code 2 means that the script loaded but with the wrong counts, which sets it
            // apart from a failed load.
            return s.eventCount() == count && s.skipped() == 1 ? 0 : 2;
        },
        {.seconds = 60, .memoryMiB = 160});
    std::filesystem::remove(path);
    EXPECT_TRUE(r.exited()) << "signal " << r.signal;
    EXPECT_EQ(r.code, 0);
}

// The example scripts kept with the tests must stay loadable and free of skipped events.
TEST(ExampleScripts, AllLoadCleanly) {
    // The environment variable takes precedence over the directory compiled in, so the tests can
    // run against a source tree in another place.
    const char* root = std::getenv("SLOSH_SOURCE_DIR");
    if (!root) root = SLOSH_TEST_SOURCE_DIR;
    int n = 0;
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(root) / "tests/scripts")) {
        if (f.path().extension() != ".json") continue;
        ScriptedInputSource s;
        EXPECT_TRUE(s.LoadFile(f.path().string())) << f.path() << ": " << s.error();
        // LoadFile succeeds even when events are skipped, so a misspelt event in an example shows
        // only here.
        EXPECT_EQ(s.skipped(), 0) << f.path();
        EXPECT_GT(s.eventCount(), 0u) << f.path();
        ++n;
    }
    // Without a lower bound, a directory with no scripts would pass, since the loop would check
    // nothing.
    EXPECT_GE(n, 5);
}

}  // namespace
}  // namespace pf
