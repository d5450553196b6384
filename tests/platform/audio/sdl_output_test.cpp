// The SDL output path with SDL's file-writing driver, which pulls samples in real time like a
// sound card: the mix runs in SDL's thread, and the recorded copy reaches the main thread through
// the capture ring. Waits for about half a second of wall time; asserts nothing about timing.
#include "audio_signal.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_engine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace audio_test;

namespace {

namespace fs = std::filesystem;

TEST(SdlOutput, PlaysInTheCallbackAndRecordsACopy) {
    const fs::path dir = fs::temp_directory_path() / ("slosh_sdl_audio_" + std::to_string(getpid()));
    fs::create_directories(dir);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "device.raw").c_str(), 1);
    std::string error;
    pf::AudioConfig cfg;
    cfg.device = pf::AudioDeviceKind::Sdl;
    if (!pf::AudioEngine::Init(cfg, &error)) GTEST_SKIP() << "no SDL audio here: " << error;
    ASSERT_EQ(pf::AudioEngine::device(), pf::AudioDeviceKind::Sdl);
    const std::string wav = (dir / "copy.wav").string();
    // The device renders from Init on and only what it renders once the copy is attached is
    // copied, so count from a moment after attaching.
    ASSERT_TRUE(pf::AudioEngine::StartRecording(wav));
    const int64_t renderedBefore = pf::AudioEngine::Stats().framesRendered;

    pf::PlayParams p;
    p.clip = pf::AudioClips::FromSamples("tone", 48000, 1, Sine(660.0, 0.2, 48000));
    p.delay = 0.1;
    const pf::AudioVoice v = pf::AudioEngine::Play(p);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((pf::AudioEngine::IsActive(v) ||
            pf::AudioEngine::Stats().framesRendered - renderedBefore < 48000 / 2) &&
           std::chrono::steady_clock::now() < deadline) {
        pf::AudioEngine::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(pf::AudioEngine::IsActive(v)) << "the voice played out in the device's thread";
    pf::AudioEngine::StopRecording();
    const pf::AudioStats stats = pf::AudioEngine::Stats();
    pf::AudioEngine::Shutdown();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    const pf::ClipPtr copy = pf::AudioClips::Load(wav);
    ASSERT_TRUE(copy);
    Stereo s{copy->samples};
    EXPECT_GE(s.frames() + stats.captureDropped, 48000 / 2);
    const int64_t on = FirstAbove(s, 1e-3f);
    ASSERT_GE(on, 0) << "the tone is in the copy";
    // Never before its delay; how much later depends on when the thread ran, which is not judged.
    EXPECT_GE(double(on) / 48000, 0.099);
    EXPECT_NEAR(ZeroCrossHz(s, on + 960, on + 8640, 48000), 660.0, 7.0);
    pf::AudioClips::Clear();
    fs::remove_all(dir);
}

}  // namespace
