// Mixing cost: 32 voices with pitch (resampling) and pan, rendered the way the device callback
// asks for them (512 frames at 48 kHz), with and without the shared reverb (every voice sending).
// "core_percent" is the percentage of one core the mix takes (the goal is below 2; the library prints it with
// an "s" after it, as it does for every inverted rate).
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mix_core.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int RATE = 48000;
constexpr int BLOCK = 512;

pf::ClipPtr MakeClip(int channels) {
    std::vector<float> s(size_t(2 * RATE * channels));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.3f * std::sin(float(i) * 0.031f) * std::exp(-float(i % RATE) / RATE);
    return pf::AudioClips::FromSamples("bench", RATE, channels, std::move(s));
}

void BM_Mix(benchmark::State& state) {
    const int voices = int(state.range(0));
    const int channels = int(state.range(1));
    const bool reverb = state.range(2) != 0;
    const pf::ClipPtr clip = MakeClip(channels);
    pf::AudioMixCore core(RATE, voices);
    core.SetGroupSend(0, reverb ? 0.35f : 0.f);
    for (int i = 0; i < voices; ++i) {
        pf::AudioCommand c;
        c.kind = pf::AudioCommand::Kind::Play;
        c.slot = uint16_t(i);
        c.gen = uint32_t(i + 1);
        c.clip = clip.get();
        c.pitch = 0.6f + 0.8f * float(i) / float(voices);  // every voice resamples at its own rate
        c.pan = -1.f + 2.f * float(i) / float(voices);
        c.volume = 0.1f;
        c.loop = true;
        core.Send(c);
    }
    std::vector<float> out(size_t(BLOCK) * 2);
    for (auto _ : state) {
        core.Render(out.data(), BLOCK);
        benchmark::DoNotOptimize(out.data());
    }
    if (core.activeVoices() != voices) state.SkipWithError("voices ended");
    const double seconds = double(state.iterations()) * BLOCK / RATE;
    // CPU time per 100 s of sound, i.e. the percentage of one core.
    state.counters["core_percent"] =
        benchmark::Counter(seconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Mix)
    ->ArgNames({"voices", "channels", "reverb"})
    ->Args({32, 1, 0})
    ->Args({32, 1, 1})
    ->Args({32, 2, 1})
    ->Args({8, 1, 1})
    ->Args({64, 1, 1});
BENCHMARK_MAIN();
