// The mix core on its own: voices are started by commands and rendered block by block, exactly as
// the device callback does it, and the output is measured.
#include "audio_signal.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mix_core.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace audio_test;

namespace {

constexpr int RATE = 48000;

// A test asks play() for a command, adjusts its fields, sends it to the core, and calls render()
// so that the core acts on it and produces output to measure. What became of a voice is then read
// back per slot through doneGen() and endReason().
class MixCoreTest : public ::testing::Test {
protected:
    // At most eight voices sound at once; the voice cap test fills exactly this number.
    pf::AudioMixCore core{RATE, 8};
    // Commands carry only a raw pointer to the clip, so the fixture holds this reference for as
    // long as voices may read it.
    pf::ClipPtr tone = pf::AudioClips::FromSamples("tone", RATE, 1, Sine(1000.0, 1.0, RATE));
    uint32_t gen = 0;

    // Builds a start command without sending it. Each call takes the next gen, beginning at 1 and
    // shared by all slots, so comparing doneGen(slot) with cmd.gen tells this start from an
    // earlier one in the same slot.
    pf::AudioCommand play(int slot, int priority = 128) {
        pf::AudioCommand c;
        c.kind = pf::AudioCommand::Kind::Play;
        c.slot = uint16_t(slot);
        c.gen = ++gen;
        c.clip = tone.get();
        c.priority = int16_t(priority);
        return c;
    }
    // Renders in successive chunks into one interleaved stereo buffer, so state carried between
    // blocks is exercised too. For 0.1 s, 4800 frames, that is fourteen chunks of 333 and a last
    // one of 138.
    Stereo render(double seconds) {
        Stereo out;
        out.s.assign(size_t(seconds * RATE) * 2, 0.f);
        // Odd chunk sizes, as devices ask for them.
        for (int64_t f = 0; f < out.frames();) {
            const int n = int(std::min<int64_t>(333, out.frames() - f));
            core.Render(out.s.data() + f * 2, n);
            f += n;
        }
        return out;
    }
};

TEST_F(MixCoreTest, DelayStartOffsetAndPitchShapeTheVoice) {
    struct Case {
        const char* name;
        // The first three fields after the name go into the command and the last three are what
        // should be heard. Length is the rest of the clip divided by pitch: skipping 0.25 s leaves
        // 0.75 s, and pitch 2/3 stretches 1 s to 1.5 s.
        double delay, offset;
        float pitch;
        double onsetSec, lengthSec, hz;
    };
    const Case cases[] = {
        {"plain", 0.0, 0.0, 1.f, 0.0, 1.0, 1000.0},
        {"delayed 0.3 s", 0.3, 0.0, 1.f, 0.3, 1.0, 1000.0},
        {"0.25 s into the clip", 0.0, 0.25, 1.f, 0.0, 0.75, 1000.0},
        {"an octave up is half as long", 0.0, 0.0, 2.f, 0.0, 0.5, 2000.0},
        {"a fifth down", 0.0, 0.0, 2.f / 3.f, 0.0, 1.5, 666.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::AudioCommand cmd = play(0);
        cmd.delayFrames = int64_t(c.delay * RATE);
        cmd.startFrame = int64_t(c.offset * RATE);
        cmd.pitch = c.pitch;
        ASSERT_TRUE(core.Send(cmd));
        // Two seconds outlast the longest case, which ends at 1.5 s, so slot 0 has finished before
        // the next case reuses it.
        const Stereo out = render(2.0);
        const int64_t onset = FirstAbove(out, 1e-4f);
        EXPECT_NEAR(double(onset) / RATE, c.onsetSec, 0.002);
        int64_t end = out.frames();
        while (end > 0 && std::fabs(out.at(end - 1, 0)) < 1e-4f) --end;
        EXPECT_NEAR(double(end - onset) / RATE, c.lengthSec, 0.01);
        // The window runs from 50 to 250 ms after the onset, clear of the start and still inside
        // the shortest voice, which lasts 0.5 s.
        EXPECT_NEAR(ZeroCrossHz(out, onset + 2400, onset + 12000, RATE), c.hz, c.hz * 0.01);
        EXPECT_EQ(core.doneGen(0), cmd.gen) << "the finished voice is reported";
    }
}

TEST_F(MixCoreTest, PanMovesEnergyBetweenChannels) {
    const float pans[] = {-1.f, -0.5f, 0.f, 0.5f, 1.f};
    // Below any possible ratio, so the first pan, whose ratio is about 0, passes the strict
    // comparison.
    double prevRatio = -1.0;
    for (float pan : pans) {
        SCOPED_TRACE(pan);
        pf::AudioCommand c = play(0);
        c.pan = pan;
        core.Send(c);
        const Stereo out = render(0.2);
        const double l = Rms(out, 0, out.frames(), 0), r = Rms(out, 0, out.frames(), 1);
        const double ratio = r / (l + r);
        EXPECT_GT(ratio, prevRatio) << "more to the right as the pan grows";
        // Constant power: the total does not depend on where the sound sits.
        EXPECT_NEAR(l * l + r * r, 0.125, 0.002);
        prevRatio = ratio;
        // The command keeps its slot and gen, so it addresses the voice just measured. That voice
        // has 0.8 s left to play, and the short render lets it fade out before the next pan is
        // measured.
        c.kind = pf::AudioCommand::Kind::Stop;
        core.Send(c);
        render(0.02);
    }
    EXPECT_NEAR(prevRatio, 1.0, 1e-6);
}

// A lower priority number means more important: 50 displaces voice 3 at 200, while 250 is refused
// although it is louder than the others.
TEST_F(MixCoreTest, VoiceCapGivesWayByPriorityThenToTheQuietest) {
    // Eight voices of priority 100 at rising volumes (voice 3 of priority 200), then newcomers: a
    // more important one displaces the least important voice, a less important one is refused, an
    // equal one displaces the quietest of the least important, and one quieter than all of them is
    // refused.
    for (int i = 0; i < 8; ++i) {
        pf::AudioCommand c = play(i, i == 3 ? 200 : 100);
        c.volume = 0.2f + 0.1f * float(i);
        core.Send(c);
    }
    render(0.01);
    ASSERT_EQ(core.activeVoices(), 8);
    struct Case {
        const char* name;
        int slot, priority;
        float volume;
        int gaveWay;  // slot of the voice that ended, -1: the newcomer was refused
        pf::VoiceEnd why;
    };
    const Case cases[] = {
        {"more important", 10, 50, 0.5f, 3, pf::VoiceEnd::Stolen},
        {"less important", 11, 250, 0.9f, -1, pf::VoiceEnd::Refused},
        {"equal and louder than the quietest", 12, 100, 0.5f, 0, pf::VoiceEnd::Stolen},
        {"equal and quieter than all", 13, 100, 0.05f, -1, pf::VoiceEnd::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::AudioCommand cmd = play(c.slot, c.priority);
        cmd.volume = c.volume;
        core.Send(cmd);
        render(0.02);
        const int ended = c.gaveWay < 0 ? c.slot : c.gaveWay;
        // The first eight starts took gens 1 to 8 in slot order, so the original voice in slot n
        // has gen n + 1.
        EXPECT_EQ(core.doneGen(ended), c.gaveWay < 0 ? cmd.gen : uint32_t(c.gaveWay + 1));
        EXPECT_EQ(core.endReason(ended), c.why);
        EXPECT_EQ(core.activeVoices(), 8);
    }
    // Dropped counts both outcomes, two displaced and two refused; stolen counts just the
    // displaced ones.
    EXPECT_EQ(core.stats().voicesDropped, 4);
    EXPECT_EQ(core.stats().voicesStolen, 2);
}

TEST_F(MixCoreTest, AFadedTailGivesWayBeforeAFreshQuieterVoice) {
    // The clip dies away by 60 dB over its second: judged by where it is, not by its volume.
    std::vector<float> ring = Sine(1000.0, 1.0, RATE);
    // The exponent falls from 0 to -3 over the second. Halfway the factor is 10^-1.5, about 0.032,
    // which is below the fresh voice's 0.1 even though the old voice has ten times its volume.
    for (size_t i = 0; i < ring.size(); ++i) ring[i] *= std::pow(10.f, -3.f * float(i) / float(RATE));
    pf::ClipPtr decaying = pf::AudioClips::FromSamples("ring", RATE, 1, ring);
    pf::AudioMixCore two{RATE, 2};
    pf::AudioCommand old = play(0);
    old.clip = decaying.get();
    old.volume = 1.f;
    two.Send(old);
    std::vector<float> out(size_t(RATE) * 2);
    two.Render(out.data(), RATE / 2);  // now 30 dB down
    pf::AudioCommand fresh = play(1);
    fresh.volume = 0.1f;  // -20 dB, but at its start
    two.Send(fresh);
    // Starts the fresh voice before the third arrives, so both places are taken and one voice must
    // give way.
    two.Render(out.data(), 256);
    pf::AudioCommand next = play(2);
    next.volume = 0.2f;
    two.Send(next);
    two.Render(out.data(), 512);
    EXPECT_EQ(two.doneGen(0), old.gen);
    EXPECT_EQ(two.endReason(0), pf::VoiceEnd::Stolen);
    EXPECT_NE(two.doneGen(1), fresh.gen) << "the fresh voice plays on";
    EXPECT_NE(two.doneGen(2), next.gen);
}

TEST_F(MixCoreTest, GroupGainsGlideInsteadOfStepping) {
    pf::AudioCommand c = play(0);
    c.loop = true;
    core.Send(c);
    core.SetGroupGain(0, 0.316f);  // -10 dB before the first block: starts there, no glide
    const Stereo low = render(0.1);
    core.SetGroupGain(0, 1.f);
    const Stereo rise = render(0.4);
    // RMS over 10 ms, ten whole cycles of the tone, short enough to follow the glide; the reading
    // at 0.38 s serves as the settled level.
    const auto rmsAt = [&](double t) { return Rms(rise, int64_t(t * RATE), int64_t((t + 0.01) * RATE), 0); };
    const double lowRms = Rms(low, 0, low.frames(), 0), full = rmsAt(0.38);
    EXPECT_NEAR(lowRms / full, 0.316, 0.01);
    EXPECT_LT(rmsAt(0.0), 0.6 * full) << "no step up";
    EXPECT_LT(rmsAt(0.06), 0.93 * full) << "still rising after 60 ms";
    EXPECT_GT(rmsAt(0.25), 0.99 * full) << "there within a quarter second";
}

TEST_F(MixCoreTest, PauseHoldsOnlyVoicesThatDoNotIgnoreIt) {
    pf::AudioCommand level = play(0);
    pf::AudioCommand ui = play(1);
    ui.ignorePause = true;
    // Hard left and hard right keep the two voices in separate channels, so each can be measured
    // alone.
    ui.pan = 1.f;
    level.pan = -1.f;
    core.Send(level);
    core.Send(ui);
    render(0.1);
    pf::AudioCommand pause;
    pause.kind = pf::AudioCommand::Kind::SetPause;
    pause.value = 1.f;
    core.Send(pause);
    const Stereo paused = render(1.0);
    // The first 4800 frames, 100 ms, are left out to give the pause time to take hold.
    EXPECT_LT(Rms(paused, 4800, paused.frames(), 0), 1e-6) << "the level voice is silent";
    EXPECT_EQ(core.doneGen(1), ui.gen) << "the interface voice played on to its end";
    EXPECT_NE(core.doneGen(0), level.gen) << "the level voice waits";
    pause.value = 0.f;
    core.Send(pause);
    // Both voices had played 0.1 s before the pause, so a further second is enough for the held
    // one to reach its end.
    const Stereo resumed = render(1.0);
    EXPECT_GT(Rms(resumed, 0, 4800, 0), 0.2) << "it goes on where it stopped";
    EXPECT_EQ(core.doneGen(0), level.gen);
}

TEST_F(MixCoreTest, StopAndGroupChangesNeverClick) {
    // The largest step between neighbouring samples of a 1 kHz sine at 0.5 is about 0.065; a cut
    // or a gain jump would be a step of up to 0.5.
    core.Send(play(0));
    Stereo a = render(0.1);
    pf::AudioCommand stop;
    stop.kind = pf::AudioCommand::Kind::Stop;
    stop.slot = 0;
    stop.gen = gen;
    core.Send(stop);
    core.SetGroupGain(0, 0.25f);
    Stereo b = render(0.1);
    // Joined into one stretch so that the boundary where the stop and the gain change arrive is
    // checked as well.
    a.s.insert(a.s.end(), b.s.begin(), b.s.end());
    float maxStep = 0.f;
    for (int64_t f = 1; f < a.frames(); ++f)
        maxStep = std::max(maxStep, std::fabs(a.at(f, 0) - a.at(f - 1, 0)));
    EXPECT_LT(maxStep, 0.07f);
    EXPECT_EQ(core.doneGen(0), gen);
}

TEST_F(MixCoreTest, LoudPilesAreLimitedBelowFullScale) {
    // Room for all 64 voices, so none is displaced and the full pile reaches the limiter.
    pf::AudioMixCore big{RATE, 64};
    std::vector<pf::AudioCommand> cmds;
    for (int i = 0; i < 64; ++i) {
        pf::AudioCommand c = play(i);
        c.volume = 4.f;
        c.pan = float(i % 3) - 1.f;
        big.Send(c);
    }
    std::vector<float> out(size_t(RATE) * 2);
    big.Render(out.data(), RATE);
    float peak = 0.f;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, pf::AudioMixCore::LIMIT_CEILING + 1e-6f);
    EXPECT_GT(peak, 0.8f) << "limited, not muted";
    // Each voice peaks at 0.5 * 4 = 2, and at least 21 are panned fully to either side, so a
    // channel would exceed 40 unlimited; holding that below 1 takes a gain under 0.025.
    EXPECT_LT(big.stats().limiterMinGain, 0.1f);
}

TEST_F(MixCoreTest, LoopingVoiceWrapsWithoutAGap) {
    pf::AudioCommand c = play(0);
    c.loop = true;
    core.Send(c);
    const Stereo out = render(2.5);
    // The window straddles the clip's end at 1 s. The tone fits 1000 whole cycles into the clip,
    // so a correct wrap continues the sine without a jump, and both level and frequency hold
    // across it.
    EXPECT_GT(Rms(out, int64_t(0.95 * RATE), int64_t(1.05 * RATE), 0), 0.2);
    EXPECT_NEAR(ZeroCrossHz(out, int64_t(0.9 * RATE), int64_t(1.1 * RATE), RATE), 1000.0, 10.0);
    EXPECT_NE(core.doneGen(0), c.gen) << "still playing";
}

}  // namespace
