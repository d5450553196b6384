// Clips as a player reads them back: the streams each format promises, their length from the
// frames' own times, pictures close to what was given, nothing half-written under the target's
// name, and a busy encoder that loses nothing unseen.
#include "platform/capture/video_recorder.h"

#include "support/clip_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace pf {
namespace {

namespace fs = std::filesystem;
using cliptest::ProbeClip;

constexpr int W = 96, H = 160, FPS = 30, RATE = 48000;

// A soft gradient with a disc that moves: what a codec meets in a calm look.
Image Frame(int i, int w = W, int h = H) {
    Image img = Image::Filled(w, h, 0, 0, 0);
    const float cx = float(w) * (0.2f + 0.6f * float(i % 30) / 30.f), cy = float(h) * 0.5f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.pixel(x, y);
            const bool disc = std::hypot(float(x) - cx, float(y) - cy) < float(w) * 0.15f;
            p[0] = disc ? 230 : uint8_t(20 + x);
            p[1] = disc ? 200 : uint8_t(40 + y / 2);
            p[2] = disc ? 60 : 120;
        }
    return img;
}

std::vector<float> Tone(int frames) {
    std::vector<float> s(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        s[2 * i] = s[2 * i + 1] = 0.3f * std::sin(6.2831853f * 440.f * float(i) / RATE);
    return s;
}

class VideoRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("slosh_clip_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string At(const std::string& name) const { return (dir / name).string(); }
    // `frames` frames and their sound, one frame's worth of samples after each.
    static RecorderResult Record(VideoRecorder& rec, int frames) {
        const std::vector<float> tone = Tone(RATE / FPS);
        for (int i = 0; i < frames; ++i) {
            rec.AddFrame(Frame(i), double(i) / FPS);
            rec.AddSound(tone.data(), RATE / FPS);
        }
        return rec.Stop();
    }
    static RecorderConfig Config() {
        RecorderConfig c;
        c.width = W;
        c.height = H;
        c.fps = FPS;
        c.sampleRate = RATE;
        return c;
    }
    fs::path dir;
};

TEST_F(VideoRecorderTest, EachFormatPlaysBackWithItsStreamsLengthAndPicture) {
    struct Case {
        const char* name;
        const char* video;
        const char* audio;  // "" for none
        double minPsnr;
    };
    const Case cases[] = {
        // Over RGB, so the 4:2:0 chroma at the disc's sharp edge counts too.
        {"clip.mp4", "h264", "aac", 32.0},
        {"clip.webm", "vp9", "opus", 30.0},
        {"CLIP.GIF", "gif", "", 25.0},  // 48 colours, dithered, slow drift left standing
    };
    for (const Case& c : cases) {
        VideoRecorder rec;
        std::string why;
        ASSERT_TRUE(rec.Start(At(c.name), Config(), why)) << c.name << ": " << why;
        const RecorderResult r = Record(rec, 2 * FPS);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
        EXPECT_EQ(r.framesDropped, 0) << c.name;
        const cliptest::ClipInfo info = ProbeClip(At(c.name), 10);
        ASSERT_TRUE(info.opened) << c.name;
        EXPECT_EQ(info.videoCodec, c.video);
        EXPECT_EQ(info.audioCodec, c.audio);
        EXPECT_EQ(info.width, W);
        EXPECT_EQ(info.height, H);
        EXPECT_NEAR(info.seconds, 2.0, 0.1) << c.name;
        if (*c.audio && info.audioSeconds > 0.0) {  // WebM gives no length per stream
            EXPECT_NEAR(info.audioSeconds, 2.0, 0.1) << c.name;
        }
        // The GIF keeps 15 frames a second: its frame 10 is the clip's frame 20.
        const bool gif = std::string(c.video) == "gif";
        EXPECT_EQ(info.videoFrames, gif ? 30 : 2 * FPS) << c.name;
        const Image want = gif ? Frame(20) : Frame(10);
        EXPECT_GE(cliptest::Psnr(info.frame, want), c.minPsnr) << c.name;
    }
    // Only the finished clips are left: no temporaries beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

TEST_F(VideoRecorderTest, WhatCannotBeRecordedIsRefusedAndLeavesNothing) {
    VideoRecorder rec;
    std::string why;
    EXPECT_FALSE(rec.Start(At("clip.avi"), Config(), why));
    EXPECT_NE(why.find(".mp4"), std::string::npos) << why;
    EXPECT_FALSE(rec.Start(At("missing/clip.mp4"), Config(), why));
    fs::create_directory(At("folder.mp4"));
    EXPECT_FALSE(rec.Start(At("folder.mp4"), Config(), why));  // not a regular file
    RecorderConfig odd = Config();
    odd.width = odd.height = 1;
    EXPECT_FALSE(rec.Start(At("tiny.mp4"), odd, why));
    EXPECT_FALSE(rec.recording());
    EXPECT_FALSE(rec.Stop().ok);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // the folder
}

TEST_F(VideoRecorderTest, AnAbandonedClipLeavesTheOldFileAsItWas) {
    { std::ofstream(At("keep.mp4")) << "old"; }
    {
        VideoRecorder rec;
        std::string why;
        ASSERT_TRUE(rec.Start(At("keep.mp4"), Config(), why)) << why;
        rec.AddFrame(Frame(0), 0.0);
    }  // destroyed while recording
    std::ifstream in(At("keep.mp4"));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(VideoRecorderTest, FramesOfAnotherSizeAreFittedAndRepeatedTimesSkipped) {
    VideoRecorder rec;
    std::string why;
    ASSERT_TRUE(rec.Start(At("turned.mp4"), Config(), why)) << why;
    for (int i = 0; i < 10; ++i) rec.AddFrame(Frame(i), double(i) / FPS);
    rec.AddFrame(Frame(10), 9.0 / FPS);  // no later than the one before
    for (int i = 10; i < 20; ++i) rec.AddFrame(Frame(i, H, W), double(i) / FPS);  // turned a quarter
    const RecorderResult r = rec.Stop();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.framesWritten, 20);
    const cliptest::ClipInfo info = ProbeClip(At("turned.mp4"), 15);
    EXPECT_EQ(info.videoFrames, 20);
    EXPECT_EQ(info.width, W);
    // The turned frame sits on black bars above and below.
    ASSERT_FALSE(info.frame.empty());
    EXPECT_LT(info.frame.pixel(W / 2, 2)[0] + info.frame.pixel(W / 2, H - 3)[0], 40);
}

TEST_F(VideoRecorderTest, ABusyEncoderCountsWhatItDropsUnlessTheCallerWaits) {
    for (const bool wait : {true, false}) {
        VideoRecorder rec;
        RecorderConfig c = Config();
        c.wait = wait;
        c.queueFrames = 1;
        std::string why;
        ASSERT_TRUE(rec.Start(At(wait ? "wait.mp4" : "drop.mp4"), c, why)) << why;
        const int given = 90;
        const RecorderResult r = Record(rec, given);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.framesWritten + r.framesDropped, given);
        if (wait) {
            EXPECT_EQ(r.framesDropped, 0);
            EXPECT_EQ(ProbeClip(At("wait.mp4")).videoFrames, given);
        }
    }
}

}  // namespace
}  // namespace pf
