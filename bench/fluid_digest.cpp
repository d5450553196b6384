// fluid_digest: runs the shared fluid scene for a number of frames on the CPU kernels and prints
// one digest of every particle's bytes per frame. Builds that must agree bit for bit (thread
// counts, compilers, the browser's wasm) are compared by their output.
//   fluid_digest [frames] [particles] [--baseline] [--time]
// --baseline forces the baseline vector form (the one clang and wasm builds run). --time also
// says on stderr the median time of a frame's step (digests left out), so a native build and the
// wasm one under Node can be set side by side in one run.
#include "bench/fluid_scene.h"
#include "shaders/cpu/simd_form.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

uint64_t Digest(const std::vector<PtclDataStruct>& p) {  // FNV-1a over the records' bytes
    uint64_t h = 1469598103934665603ull;
    const auto* b = reinterpret_cast<const unsigned char*>(p.data());
    for (size_t i = 0; i < p.size() * sizeof(PtclDataStruct); ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 30, particles = 4096;
    bool baseline = false, timed = false;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--baseline") == 0)
            baseline = true;
        else if (std::strcmp(argv[i], "--time") == 0)
            timed = true;
        else if (positional++ == 0)
            frames = std::atoi(argv[i]);
        else
            particles = std::atoi(argv[i]);
    }
    shaders::UseBaselineSimd(baseline);
    fluidscene::Config cfg;
    cfg.ptclCnt = particles;
    fluidscene::Scene s(cfg);
    const PtclTchDataStruct touch[] = {fluidscene::TouchRecord({2.f, 3.f}, 1.5f, 4.f)};
    std::vector<double> ms;
    for (int f = 0; f < frames; ++f) {
        const pf::Vec2 flow = f < frames / 2 ? pf::Vec2(0.f, -9.8f) : pf::Vec2(6.f, -7.f);
        const auto t0 = std::chrono::steady_clock::now();
        s.Frame(1.f / 60.f, flow, touch);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        std::printf("%d %016llx\n", f, static_cast<unsigned long long>(Digest(s.Particles())));
    }
    if (timed && !ms.empty()) {
        std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
        std::fprintf(stderr, "frame_ms_median %.3f\n", ms[ms.size() / 2]);
    }
    return 0;
}
