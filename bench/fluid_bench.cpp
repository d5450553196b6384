// Cost of the fluid on the CPU compute backend: one whole frame (4 sub-steps, grid sort
// included) and each kernel stage alone, for the particle counts the app offers, with 1 and 2
// worker threads. The scenes are settled for 2 simulated seconds first, so neighbour counts are
// those of a running app. Read the figures as ratios within one run: per particle across counts
// (items_per_second) and across thread counts.
#include "bench/fluid_scene.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

fluidscene::Scene& SettledScene(int n) {
    static std::map<int, std::unique_ptr<fluidscene::Scene>> scenes;
    auto& s = scenes[n];
    if (!s) {
        fluidscene::Config cfg;
        cfg.ptclCnt = n;
        s = std::make_unique<fluidscene::Scene>(cfg);
        for (int f = 0; f < 120; ++f) s->Frame(1.f / 60.f);
    }
    return *s;
}

enum class Stage { Frame, GridSort, BitonicSort, Density, Force, Integrate, IntegrateWithColor };

void Run(benchmark::State& state, Stage stage) {
    const int n = int(state.range(0));
    const int threads = int(state.range(1));
    pf::ComputeDevice::SetThreadCount(threads);
    fluidscene::Scene& s = SettledScene(n);
    s.SetFrameConstants(0.005f, {}, {});
    s.GridSort();  // leaves valid grid buffers for the stages timed alone
    s.Density();
    s.Force();
    for (auto _ : state) {
        switch (stage) {
            case Stage::Frame: s.Frame(1.f / 60.f); break;
            case Stage::GridSort: s.GridSort(); break;
            case Stage::BitonicSort: s.BitonicSort(s.gridBuffer(), s.bitonicTempBuffer(), uint32_t(n)); break;
            case Stage::Density: s.Density(); break;
            case Stage::Force: s.Force(); break;
            case Stage::Integrate: s.IntegrateOnly(false); break;
            case Stage::IntegrateWithColor: s.IntegrateOnly(true); break;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["threads"] = threads;
}

void Args(benchmark::internal::Benchmark* b) {
    for (int n : {4096, 8192, 16384, 32768})
        for (int t : {1, 2}) b->Args({n, t});
    b->ArgNames({"N", "threads"})->Unit(benchmark::kMicrosecond)->UseRealTime();
}

}  // namespace

BENCHMARK_CAPTURE(Run, Frame, Stage::Frame)->Apply(Args);
BENCHMARK_CAPTURE(Run, GridSort, Stage::GridSort)->Apply(Args);
BENCHMARK_CAPTURE(Run, BitonicSort, Stage::BitonicSort)->Apply(Args);
BENCHMARK_CAPTURE(Run, DensityCS, Stage::Density)->Apply(Args);
BENCHMARK_CAPTURE(Run, ForceCS, Stage::Force)->Apply(Args);
BENCHMARK_CAPTURE(Run, IntegrateCS, Stage::Integrate)->Apply(Args);
BENCHMARK_CAPTURE(Run, IntegrateWithColorCS, Stage::IntegrateWithColor)->Apply(Args);

BENCHMARK_MAIN();
