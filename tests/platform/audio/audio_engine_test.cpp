// The front end on the offline device: voices handed out and reported back, the clock deciding how
// much is rendered, recording, clips decoded once, and the AudioSource component.
#include "platform/audio/audio_engine.h"
#include "audio_signal.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/wav_writer.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace audio_test;

namespace {

namespace fs = std::filesystem;
// Every test advances the engine clock in steps of 1/60 s and lets the audio engine render just
// that much, so results depend on frame counts and not on real time. At 48 kHz one step is 800
// sample frames. Sounds are started by Play or an AudioSource, moved on by Frames, and then judged
// by whether the voice is still active or by recording to a WAV file, loading it back and
// measuring it. The fixture gives each test fresh engines and its own directory for files.
constexpr int RATE = 48000;

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::Engine::Init({});
        pf::AudioEngine::Init({});
        // The process id keeps test processes that run at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("slosh_audio_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    // The scene goes first, while the audio engine still exists for its components; the clip cache
    // is emptied after both.
    void TearDown() override {
        pf::Engine::Shutdown();
        pf::AudioEngine::Shutdown();
        pf::AudioClips::Clear();
        fs::remove_all(dir);
    }
    // Step moves the clock and Pump then renders up to it, so a sound asked for between two calls
    // is first heard in the next step's block.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            pf::Engine::Step();
            pf::AudioEngine::Pump();
        }
    }
    pf::ClipPtr tone(double seconds = 0.1) {
        return pf::AudioClips::FromSamples("tone", RATE, 1, Sine(440.0, seconds, RATE));
    }
    fs::path dir;
};

// Counting on to 60 steps shows that no rounding error builds up: 60 × 800 is exactly one second.
TEST_F(AudioEngineTest, OfflineRendersExactlyTheFramesOfTheClock) {
    Frames(10);
    EXPECT_EQ(pf::AudioEngine::Stats().framesRendered, 8000);  // 10 × 1/60 s at 48 kHz
    Frames(50);
    EXPECT_EQ(pf::AudioEngine::Stats().framesRendered, 48000);
}

TEST_F(AudioEngineTest, VoicesEndAndTheirSlotsComeBack) {
    pf::PlayParams p;
    p.clip = tone(0.05);
    const pf::AudioVoice a = pf::AudioEngine::Play(p);
    ASSERT_TRUE(a);
    EXPECT_TRUE(pf::AudioEngine::IsActive(a)) << "active from the moment it is asked for";
    Frames(4);  // 0.067 s
    EXPECT_FALSE(pf::AudioEngine::IsActive(a));
    pf::AudioEngine::SetVolume(a, 0.5f);  // a command for an ended voice does nothing

    // Far more plays than slots, over many frames: every voice ends and no slot leaks.
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 100; ++i) pf::AudioEngine::Play(p);
        // Six steps are 0.1 s, twice the length of the clip, so a round's voices are over before
        // the next round starts.
        Frames(6);
    }
    // Play is called without a step in between, so no voice can end and free a slot while the
    // slots are being filled.
    for (int i = 0; i < pf::AudioMixCore::MAX_SLOTS; ++i) EXPECT_TRUE(pf::AudioEngine::Play(p)) << i;
    EXPECT_FALSE(pf::AudioEngine::Play(p)) << "every slot busy: the play is refused, not queued";

    // Bad values are made safe in the front end.
    pf::PlayParams bad = p;
    bad.volume = std::nanf("");
    bad.pitch = -3.f;
    bad.delay = std::numeric_limits<double>::infinity();
    bad.startOffset = 99.0;
    // Ten steps let the voices that fill all the slots end. Without them the next play would be
    // refused for lack of a slot and say nothing about the bad values.
    Frames(10);
    const pf::AudioVoice v = pf::AudioEngine::Play(bad);
    // The infinite delay must not leave the voice waiting: after two steps it may no longer be
    // active.
    Frames(2);
    EXPECT_FALSE(pf::AudioEngine::IsActive(v)) << "an offset past the end plays nothing";
    EXPECT_FALSE(pf::AudioEngine::Play({})) << "no clip";
}

TEST_F(AudioEngineTest, RecordingWritesWhatWasMixed) {
    const std::string path = (dir / "out.wav").string();
    ASSERT_TRUE(pf::AudioEngine::StartRecording(path));
    pf::PlayParams p;
    p.clip = tone(0.2);
    p.delay = 0.25;
    p.pan = -1.f;
    pf::AudioEngine::Play(p);
    Frames(60);
    pf::AudioEngine::StopRecording();

    const pf::ClipPtr wav = pf::AudioClips::Load(path);
    ASSERT_TRUE(wav);
    ASSERT_EQ(wav->channels, 2);
    // 60 steps make one second, so the file holds RATE frames, the silence before and after the
    // tone included.
    EXPECT_EQ(wav->frames(), RATE);
    Stereo s{wav->samples};
    EXPECT_NEAR(double(FirstAbove(s, 1e-3f)) / RATE, 0.25, 0.002);
    EXPECT_GT(Rms(s, 0, s.frames(), 0), 0.05);
    EXPECT_LT(Rms(s, 0, s.frames(), 1), 1e-4) << "hard left stays left";
    // The tone sounds from 0.25 to 0.45 s; the window stays 0.02 s inside both ends so that the
    // edges do not disturb the count.
    EXPECT_NEAR(ZeroCrossHz(s, int64_t(0.27 * RATE), int64_t(0.43 * RATE), RATE), 440.0, 5.0);
    EXPECT_FALSE(pf::AudioEngine::StartRecording((dir / "no/such/dir/x.wav").string()));
}

// A recording goes through a temporary that replaces the target only when it is complete; a link
// or a device at the target is refused, never written through.
TEST_F(AudioEngineTest, RecordingsNeverWriteThroughLinksOrHalfFiles) {
    const fs::path victim = dir / "victim";
    { std::ofstream(victim) << "precious"; }
    fs::create_symlink(victim, dir / "link.wav");
    // This link's target does not exist. If the writer followed it, nowhere.wav would appear,
    // which is checked below.
    fs::create_symlink(dir / "nowhere.wav", dir / "dangling.wav");
    for (const fs::path& target : {dir / "link.wav", dir / "dangling.wav"}) {
        pf::WavWriter w;
        EXPECT_FALSE(w.Open(target.string(), RATE)) << target;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link.wav"));
    EXPECT_FALSE(fs::exists(dir / "nowhere.wav"));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");

    const fs::path out = dir / "late.wav";
    pf::WavWriter w;
    ASSERT_TRUE(w.Open(out.string(), RATE));
    // Four floats are two stereo frames, left and right interleaved; Write counts frames, not
    // floats.
    const float frames[4] = {0.1f, -0.1f, 0.2f, -0.2f};
    w.Write(frames, 2);
    EXPECT_FALSE(fs::exists(out)) << "no half recording under the target's name";
    EXPECT_TRUE(w.Close());
    const pf::ClipPtr wav = pf::AudioClips::Load(out.string());
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->frames(), 2);
}

TEST_F(AudioEngineTest, ClipsDecodeOnceAndBadFilesGiveNothing) {
    const std::string good = (dir / "good.wav").string();
    {
        pf::WavWriter w;
        // Nothing calls Close here, so the writer has to finish the file as it leaves this block,
        // before the load below.
        ASSERT_TRUE(w.Open(good, 22050, 1));
        const std::vector<float> s = Sine(300.0, 0.5, 22050);
        w.Write(s.data(), int64_t(s.size()));
    }
    const pf::ClipPtr a = pf::AudioClips::Load(good);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->sampleRate, 22050);
    // 0.5 s at 22050 Hz; the clip keeps the rate of its file and is not converted on loading.
    EXPECT_EQ(a->frames(), 11025);
    EXPECT_EQ(pf::AudioClips::Load(good), a) << "the same decoded clip";

    const std::string text = (dir / "text.wav").string();
    std::ofstream(text) << "not a sound file at all";
    const std::string cut = (dir / "cut.wav").string();
    {
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // 30 bytes end inside the header, which takes 44 bytes in a plain PCM WAV file.
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, 30);
    }
    for (const std::string& bad : {text, cut, (dir / "missing.wav").string()})
        EXPECT_FALSE(pf::AudioClips::Load(bad)) << bad;
    // Only the good clip is cached; failed loads leave no entry behind.
    EXPECT_EQ(pf::AudioClips::CachedCount(), 1);

    // A clip at another rate plays at its own speed.
    pf::PlayParams p;
    p.clip = a;
    const std::string path = (dir / "rate.wav").string();
    pf::AudioEngine::StartRecording(path);
    pf::AudioEngine::Play(p);
    Frames(30);
    pf::AudioEngine::StopRecording();
    Stereo s{pf::AudioClips::Load(path)->samples};
    // If the rate difference were ignored, the 22050 Hz clip would run about 2.2 times too fast at
    // 48 kHz and measure near 653 Hz instead of 300.
    EXPECT_NEAR(ZeroCrossHz(s, 2400, 19200, RATE), 300.0, 3.0);
    EXPECT_NEAR(Rms(s, int64_t(0.52 * RATE), s.frames()), 0.0, 1e-4) << "and is over after 0.5 s";
}

TEST_F(AudioEngineTest, AudioSourceFollowsItsComponent) {
    pf::GameObject* go = pf::GameObject::Create("src");
    auto* src = go->AddComponent<pf::AudioSource>();
    src->clip = tone(1.0);
    src->PlayDelayed(0.1f);
    EXPECT_TRUE(src->isPlaying()) << "scheduled counts as playing";
    // Three steps are 0.05 s, half of the delay, so the source is still waiting and has not
    // sounded yet.
    Frames(3);
    EXPECT_TRUE(src->isPlaying());
    go->SetActive(false);
    Frames(2);
    EXPECT_FALSE(src->isPlaying()) << "disabling stops it";

    src->playOnEnable = true;
    src->loop = true;
    go->SetActive(true);
    // Two seconds are twice the length of the clip, so without looping it would have ended by now.
    Frames(120);
    EXPECT_TRUE(src->isPlaying()) << "enabled again, it plays and loops";
    src->Stop();
    Frames(1);
    EXPECT_FALSE(src->isPlaying());
}

}  // namespace
