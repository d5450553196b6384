// How many phone-sized frames a second the clip encoder takes: frames of small bright beads on a
// dark ground that move every frame (the detail a codec meets in the fluid), pushed through a
// VideoRecorder that waits for its encoder, as a headless recording does. items_per_second is the
// encoder's rate; a rate of 60 or more keeps up with a 60 Hz window. Pin it (taskset -c 0,1) to
// see what two cores do.
#include "platform/capture/video_recorder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

pf::Image BeadFrame(int w, int h, int shift, const std::vector<std::pair<int, int>>& beads) {
    pf::Image img = pf::Image::Filled(w, h, 4, 10, 30);
    for (size_t i = 0; i < beads.size(); ++i) {
        const int cx = (beads[i].first + shift * int(1 + i % 3)) % w, cy = (beads[i].second + shift) % h;
        for (int y = std::max(0, cy - 5); y < std::min(h, cy + 6); ++y)
            for (int x = std::max(0, cx - 5); x < std::min(w, cx + 6); ++x) {
                const float d = std::hypot(float(x - cx), float(y - cy));
                if (d > 5.f) continue;
                uint8_t* p = img.pixel(x, y);
                p[0] = uint8_t(40 + 30 * (1.f - d / 5.f));
                p[1] = uint8_t(120 + 100 * (1.f - d / 5.f));
                p[2] = uint8_t(200 + 55 * (1.f - d / 5.f));
            }
    }
    return img;
}

void BM_EncodeClip(benchmark::State& state, const char* ext, bool realtime) {
    const int w = int(state.range(0)), h = int(state.range(1));
    std::mt19937 rng(3);
    std::vector<std::pair<int, int>> beads(8192);
    for (auto& b : beads) b = {int(rng() % unsigned(w)), int(rng() % unsigned(h))};
    std::vector<pf::Image> frames;
    for (int i = 0; i < 8; ++i) frames.push_back(BeadFrame(w, h, i * 2, beads));
    const std::string path = std::string("/tmp/slosh_capture_bench") + ext;
    const int perClip = 60;
    for (auto _ : state) {
        pf::VideoRecorder rec;
        pf::RecorderConfig cfg;
        cfg.width = w;
        cfg.height = h;
        cfg.realtime = realtime;
        std::string why;
        if (!rec.Start(path, cfg, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        std::vector<float> sound(800 * 2, 0.f);
        for (int i = 0; i < perClip; ++i) {
            pf::Image f = frames[size_t(i) % frames.size()];
            rec.AddFrame(std::move(f), i / 60.0);
            rec.AddSound(sound.data(), 800);
        }
        benchmark::DoNotOptimize(rec.Stop().ok);
    }
    state.SetItemsProcessed(state.iterations() * perClip);
    std::remove(path.c_str());
}

BENCHMARK_CAPTURE(BM_EncodeClip, mp4, ".mp4", false)
    ->Args({1080, 2400})
    ->Args({540, 1200})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EncodeClip, mp4_window, ".mp4", true)
    ->Args({1080, 2400})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EncodeClip, webm, ".webm", false)
    ->Args({1080, 2400})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
