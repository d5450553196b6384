// End to end: the program records its run as a clip on the virtual clock. The clip holds both
// tracks for exactly the frames that ran, its last frame is the run's --screenshot within the
// codec's error, and a clip that cannot be written fails the run.
#include <gtest/gtest.h>

#include "platform/gfx/image.h"
#include "support/clip_probe.h"
#include "support/run_program.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class RecordClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("slosh_record_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    ProgramRun Slosh(const std::string& args) {
        return RunProgram(std::string(SLOSH_BIN) +
                          " --headless --seed 4 --size 540x1200 --particles 4096 --data-dir '" +
                          (dir / "data").string() + "' " + args + " 2>'" + (dir / "err.txt").string() + "'");
    }
    fs::path dir;
};

TEST_F(RecordClipTest, AClipHoldsTheRunsFramesAndSoundAndEndsOnItsLastPicture) {
    const std::string clip = (dir / "run.mp4").string(), shot = (dir / "last.png").string();
    const ProgramRun r = Slosh("--frames 120 --record '" + clip + "' --screenshot '" + shot + "'");
    ASSERT_EQ(r.code, 0);
    const cliptest::ClipInfo info = cliptest::ProbeClip(clip, 119);
    ASSERT_TRUE(info.opened);
    EXPECT_EQ(info.videoCodec, "h264");
    EXPECT_EQ(info.audioCodec, "aac");
    EXPECT_EQ(info.videoFrames, 120);
    EXPECT_NEAR(info.seconds, 2.0, 1.0 / 60.0);
    EXPECT_NEAR(info.audioSeconds, 2.0, 1.0 / 60.0);
    const std::optional<pf::Image> last = pf::LoadImageFile(shot);
    ASSERT_TRUE(last);
    // Measured: 33.2 dB for the last frame, 26.7 for the one before it (beads move a pixel or
    // more a frame), so a frame out of step fails.
    EXPECT_GE(cliptest::LumaPsnr(info.frame, *last), 30.0);
}

TEST_F(RecordClipTest, AClipThatCannotBeWrittenFailsTheRun) {
    for (const std::string target : {"missing/run.mp4", "run.mov", "run.png"}) {
        const ProgramRun r = Slosh("--frames 5 --record '" + (dir / target).string() + "'");
        EXPECT_EQ(r.code, 1) << target;
        EXPECT_FALSE(fs::exists(dir / target)) << target;
    }
}

}  // namespace
