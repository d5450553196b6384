// End to end: the real program runs headless on the offline device and writes what it sounded
// like; the WAV itself is analysed. Runs share one seed, so a run with touches is sample for
// sample the untouched run until the first touch, and their difference is what the touch caused.
// Set SLOSH_E2E_OUT=DIR to keep the WAV files there.
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mix_core.h"
#include "platform/audio/audio_signal.h"
#include "support/run_program.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace audio_test;

namespace {

namespace fs = std::filesystem;
constexpr int RATE = 48000;
constexpr double FRAME = 1.0 / 60.0;
// Silence for these checks: 16-bit quantisation noise of a few rings that have all but died out.
constexpr double SILENT_RMS = 0.001;  // -60 dBFS
// What the limiter lets through, and one step of the 16-bit file above it. A WAV cannot hold more
// than full scale, so "never clips" means "never above the limiter's ceiling".
constexpr float CEILING = pf::AudioMixCore::LIMIT_CEILING + 1.f / 32768.f;

struct SloshRun {
    Stereo wav;
    nlohmann::json stats;
};

fs::path OutDir() {
    if (const char* d = std::getenv("SLOSH_E2E_OUT"); d && *d) {
        fs::create_directories(d);
        return d;
    }
    static const fs::path tmp = fs::temp_directory_path() / ("slosh_sound_e2e_" + std::to_string(getpid()));
    fs::create_directories(tmp);
    return tmp;
}

// Taps at the given times and places (x, y as fractions of the screen from the bottom left).
std::string TapScript(const std::string& name, const std::vector<std::array<double, 3>>& taps) {
    nlohmann::json ev = nlohmann::json::array();
    for (const auto& t : taps) {
        ev.push_back({{"t", t[0]}, {"type", "down"}, {"id", 0}, {"x", t[1]}, {"y", t[2]}});
        ev.push_back({{"t", t[0] + FRAME / 2}, {"type", "up"}, {"id", 0}, {"x", t[1]}, {"y", t[2]}});
    }
    const fs::path p = OutDir() / (name + ".json");
    std::ofstream(p) << nlohmann::json{{"events", ev}}.dump();
    return p.string();
}

SloshRun RunSlosh(const std::string& name, int frames, const std::string& script = "", int seed = 7) {
    const fs::path wav = OutDir() / (name + ".wav");
    const fs::path data = OutDir() / ("data_" + name);
    std::ostringstream cmd;
    cmd << "'" << SLOSH_BIN << "' --headless --no-music --seed " << seed
        << " --threads 2 --particles 4096 --stats --frames " << frames << " --data-dir '" << data.string()
        << "' --audio-out '" << wav.string() << "'";
    if (!script.empty()) cmd << " --script '" << script << "'";
    cmd << " 2>/dev/null";
    const ProgramRun r = RunProgram(cmd.str());
    SloshRun out;
    EXPECT_EQ(r.code, 0) << cmd.str();
    const std::string last =
        r.out.substr(r.out.find_last_of('{') == std::string::npos ? 0 : r.out.rfind("{\"frames\""));
    out.stats = nlohmann::json::parse(last, nullptr, false);
    pf::AudioClips::Clear();
    if (pf::ClipPtr c = pf::AudioClips::Load(wav.string()); c && c->channels == 2) out.wav.s = c->samples;
    EXPECT_EQ(out.wav.frames(), int64_t(frames) * RATE / 60) << name;
    return out;
}

Stereo Minus(const Stereo& a, const Stereo& b) {
    Stereo d;
    d.s.resize(std::min(a.s.size(), b.s.size()));
    for (size_t i = 0; i < d.s.size(); ++i) d.s[i] = a.s[i] - b.s[i];
    return d;
}

int64_t F(double seconds) {
    return int64_t(seconds * RATE);
}

class SoundWavTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { calm = new SloshRun(RunSlosh("calm", 600)); }
    static void TearDownTestSuite() {
        delete calm;
        calm = nullptr;
    }
    static SloshRun* calm;
};
SloshRun* SoundWavTest::calm = nullptr;

TEST_F(SoundWavTest, CalmFluidFallsSilentAndNeverClips) {
    const Stereo& w = calm->wav;
    EXPECT_GT(Rms(w, 0, F(2)), SILENT_RMS) << "the fill rings";
    EXPECT_LT(Rms(w, F(8), F(10)), SILENT_RMS) << "and the last tails have died away";
    EXPECT_TRUE(Onsets(w, RATE, SILENT_RMS).empty() || Onsets(w, RATE, SILENT_RMS).back() < F(6.5))
        << "no ring starts once the fluid has settled";
    EXPECT_LE(Peak(w), CEILING);
    EXPECT_EQ(calm->stats.value("audio_device", ""), "offline");
    EXPECT_EQ(calm->stats.value("audio_underruns", -1), 0);
}

TEST_F(SoundWavTest, ATapRingsAtOnce) {
    // Once the fluid has settled, so the tap is a splash out of calm.
    const SloshRun tap = RunSlosh("tap", 450, TapScript("tap", {{6.5, 0.5, 0.5}}));
    const Stereo d = Minus(tap.wav, calm->wav);
    const int64_t first = FirstAbove(d, 0.f);
    ASSERT_GE(first, 0) << "the tap changed the sound";
    EXPECT_GE(first, F(6.5)) << "nothing changes before the tap: the runs are the same until then";
    // The tap is read back the frame after it lands; its ring sounds within 3 frames of that.
    const int64_t ring = FirstAbove(d, 0.005f);
    ASSERT_GE(ring, 0);
    EXPECT_LE(double(ring) / RATE, 6.5 + 5 * FRAME);
}

TEST_F(SoundWavTest, TheLaunchPourIsNeverLouderThanATap) {
    const SloshRun tap = RunSlosh("tap_peak", 450, TapScript("tap_peak", {{6.5, 0.5, 0.5}}));
    const Stereo d = Minus(tap.wav, calm->wav);
    const float tapPeak = Peak(d);
    ASSERT_GT(tapPeak, 0.05f);
    for (int seed : {1, 2, 3, 4, 5}) {
        const SloshRun launch = RunSlosh("launch" + std::to_string(seed), 90, "", seed);
        EXPECT_LT(Peak(launch.wav), tapPeak) << "seed " << seed;
    }
}

TEST_F(SoundWavTest, ARingSitsOnTheSideOfTheTap) {
    // After the fluid has settled, so the ring stands alone.
    const SloshRun left = RunSlosh("tap_left", 450, TapScript("tap_left", {{6.5, 0.12, 0.5}}));
    const SloshRun right = RunSlosh("tap_right", 450, TapScript("tap_right", {{6.5, 0.88, 0.5}}));
    for (const auto& [run, leftWins] : {std::pair{&left, true}, std::pair{&right, false}}) {
        SCOPED_TRACE(leftWins ? "left" : "right");
        const Stereo d = Minus(run->wav, calm->wav);
        const int64_t on = FirstAbove(d, 0.005f, F(6.5));
        ASSERT_GE(on, 0);
        const double l = Rms(d, on, on + F(0.3), 0), r = Rms(d, on, on + F(0.3), 1);
        if (leftWins)
            EXPECT_GT(l, 1.3 * r);
        else
            EXPECT_GT(r, 1.3 * l);
        // A clear splash rings low (pitch 0.6 to 1 of the clips' C6, on a pentatonic step from G5
        // to E6): its fundamental, which the zero crossings follow, lies between about 470 and
        // 1320 Hz.
        const double hz = ZeroCrossHz(d, on + F(0.05), on + F(0.25), RATE, leftWins ? 0 : 1);
        EXPECT_GT(hz, 450.0);
        EXPECT_LT(hz, 1350.0);
    }
}

TEST_F(SoundWavTest, ViolentFluidRingsMoreAndLouderThanCalmButNeverClips) {
    // A tap every frame for two seconds once the fluid has settled. The first splash rings out
    // clearly; while the fluid stays agitated the rings come sparse and soft (and higher: their
    // intensity is capped), which is still far more than the calm run's silence.
    std::vector<std::array<double, 3>> taps;
    for (int f = 390; f < 510; ++f)
        taps.push_back({f * FRAME, 0.2 + 0.6 * ((f * 37) % 17) / 16.0, 0.2 + 0.6 * ((f * 53) % 13) / 12.0});
    const SloshRun v = RunSlosh("violent", 600, TapScript("violent", taps));
    // The runs are the same until the first tap, so the difference in rings is the taps' own.
    EXPECT_GT(v.stats.value("audio_voices_started", 0), calm->stats.value("audio_voices_started", 0) + 20);
    EXPECT_EQ(FirstAbove(Minus(v.wav, calm->wav), 0.f), FirstAbove(Minus(v.wav, calm->wav), 0.f, F(6.5)));
    EXPECT_GT(Rms(v.wav, F(6.5), F(10)), 5.0 * Rms(calm->wav, F(6.5), F(10)));
    EXPECT_LE(Peak(v.wav), CEILING);
    // Without music every voice is a ring, and every ring the cap displaced is counted as one.
    EXPECT_EQ(v.stats.value("rings_started", -1), v.stats.value("audio_voices_started", -2));
    EXPECT_LE(v.stats.value("audio_peak_voices", 99), 32);
    EXPECT_EQ(v.stats.value("rings_stolen", -1) + v.stats.value("rings_refused", -1),
              v.stats.value("audio_voices_dropped", -2));
}

}  // namespace
