// Proves that the mix allocates nothing where it runs on the device's thread: starting, mixing,
// displacing and ending voices, pausing, and group changes, all counted (support/counting_allocator).
#include "audio_signal.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mix_core.h"
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

TEST(MixAlloc, RenderAllocatesNothing) {
    constexpr int RATE = 48000;
    pf::AudioMixCore core(RATE, 16);
    const pf::ClipPtr mono = pf::AudioClips::FromSamples("m", RATE, 1, audio_test::Sine(500.0, 0.05, RATE));
    const pf::ClipPtr loop = pf::AudioClips::FromSamples("l", RATE, 2, audio_test::Sine(300.0, 0.1, RATE));
    std::vector<float> out(size_t(1024) * 2);
    uint32_t gen = 0;
    long allocations = 0;
    {
        testsupport::CountAllocations counting;
        for (int block = 0; block < 400; ++block) {
            for (int k = 0; k < 3; ++k) {  // more starts than the cap allows: voices give way
                pf::AudioCommand c;
                c.kind = pf::AudioCommand::Kind::Play;
                c.slot = uint16_t((block * 3 + k) % pf::AudioMixCore::MAX_SLOTS);
                c.gen = ++gen;
                c.clip = (k == 0 ? loop : mono).get();
                c.loop = k == 0;
                c.pitch = 0.5f + 0.25f * float(k);
                c.pan = float(k) - 1.f;
                c.delayFrames = k * 100;
                core.Send(c);
            }
            if (block % 50 == 0) {
                pf::AudioCommand p;
                p.kind = pf::AudioCommand::Kind::SetPause;
                p.value = float((block / 50) % 2);
                core.Send(p);
            }
            core.SetGroupGain(0, float(block % 7) / 7.f);
            core.SetGroupSend(0, block % 100 < 60 ? 0.5f : 0.f);  // the reverb wakes, rings out, sleeps
            core.Render(out.data(), 1024);
        }
        allocations = counting.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(core.stats().voicesDropped, 0) << "the cap was exercised";
}
