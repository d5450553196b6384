// Cost of the fluid on the CPU compute backend: one whole frame (4 sub-steps, grid sort
// included) and each kernel stage alone, for the particle counts the app offers, with 1 and 2
// worker threads. The scenes are settled for 2 simulated seconds first, so neighbour counts are
// those of a running app. Read the figures as ratios within one run: per particle across counts
// (items_per_second) and across thread counts.
//
// The frame and the pair kernels also print the work they do, so cost per unit of work compares
// across counts and implementations: nbrs (neighbours within h per particle, itself excluded),
// cands (what the pair loops scan per particle: the density pass, and so the frame, the
// candidates in the 3 x 3 cells, each row range rounded up to 8 lanes; the force pass its
// neighbour list, which in a block of eight particles is as long as the block's longest) and
// ns_pair (nanoseconds per real neighbour pair, per sub-step).
//
// The Gl* benchmarks run the same stages on the GL compute backend (a headless context; on a
// machine without a GPU that is llvmpipe, so the ratio to the CPU figures is the cost of the
// software path, not of a phone) and count the kernel dispatches of one iteration.
#include "bench/fluid_scene.h"
#include "platform/compute/gl/gl_backend.h"
#include "platform/gfx/gfx_device.h"
#include "shaders/cpu/grid_layout.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <initializer_list>
#include <map>
#include <memory>
#include <span>

namespace {

struct Workload {
    double nbrs = 0.0;       // per particle
    double cands = 0.0;      // density's lane slots per particle
    double listLanes = 0.0;  // force's list entries per particle
};

// Counted on the settled scene's grid (particles in cell order after a grid sort).
Workload CountWork(fluidscene::Scene& s) {
    s.GridSort();
    const auto p = s.Particles();
    const auto around = s.aroundBuffer().GetData<shaders::AroundRange>();
    const pf::Vec2Int dim = s.gridDim();
    const float h2 = 0.6f * 0.6f;
    uint64_t nbrs = 0, slots = 0, lanes = 0, blockLongest = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const uint32_t cell = shaders::CellOf(p[i].pos, s.gridStartPos(), s.cellRevW(), dim.x, dim.y);
        uint64_t mine = 0;
        if (cell < around.size()) {
            for (const shaders::CellRange& rg : around[cell].rows) {
                if (rg.end <= rg.first) continue;
                slots += (rg.end - rg.first + 7) / 8 * 8;
                for (uint32_t j = rg.first; j < rg.end && j < p.size(); ++j) {
                    const pf::Vec2 d = p[i].pos - p[j].pos;
                    if (j != i && glm::dot(d, d) < h2) ++mine;
                }
            }
        }
        nbrs += mine;
        blockLongest = std::max(blockLongest, mine);
        if (i % 8 == 7 || i + 1 == p.size()) {
            lanes += 8 * blockLongest;
            blockLongest = 0;
        }
    }
    const double count = double(p.size());
    return {double(nbrs) / count, double(slots) / count, double(lanes) / count};
}

const Workload& WorkOf(int n, fluidscene::Scene& s) {
    static std::map<int, Workload> work;
    auto it = work.find(n);
    if (it == work.end()) it = work.emplace(n, CountWork(s)).first;
    return it->second;
}

std::map<int, std::unique_ptr<fluidscene::Scene>>& Scenes() {
    static std::map<int, std::unique_ptr<fluidscene::Scene>> scenes;
    return scenes;
}

// The compute device on the CPU or the GL backend. Scenes belong to one backend and are made
// again after a switch. False when no GL context with compute shaders can be made.
bool UseBackend(bool gl) {
    static std::unique_ptr<pf::GfxDevice> device;
    const bool onGl =
        pf::ComputeDevice::IsInitialized() && std::string(pf::ComputeDevice::backend().name()) == "gl";
    if (onGl == gl) return true;
    Scenes().clear();
    if (!gl) {
        pf::ComputeDevice::Init();
        return true;
    }
    if (!device) device = pf::GfxDevice::Create({.headless = true, .width = 16, .height = 16});
    std::unique_ptr<pf::GlBackend> backend = device ? pf::GlBackend::Create() : nullptr;
    if (!backend) return false;
    pf::ComputeDevice::Init(std::move(backend));
    return true;
}

fluidscene::Scene& SettledScene(int n) {
    auto& s = Scenes()[n];
    if (!s) {
        fluidscene::Config cfg;
        cfg.ptclCnt = n;
        s = std::make_unique<fluidscene::Scene>(cfg);
        for (int f = 0; f < 120; ++f) s->Frame(1.f / 60.f);
    }
    return *s;
}

enum class Stage { Frame, GridSort, BitonicSort, Density, Force, Integrate, IntegrateWithColor };

// The CPU backend may hold dispatches back to run them together; reading one entry of any
// buffer runs everything held. So each timed part ends with this, and so does untimed work
// before it, or the one would be timed inside the other.
void RunHeld(fluidscene::Scene& s) {
    uint64_t first = 0;
    s.gridBuffer().GetData(std::span<uint64_t>(&first, 1));
}

// Leaves valid grid buffers and sums, so each stage can be timed alone.
void Prime(fluidscene::Scene& s) {
    s.SetFrameConstants(0.005f, {}, {});
    s.GridSort();
    s.Density();
    s.Force();
    RunHeld(s);
}

void RunStage(fluidscene::Scene& s, Stage stage, int n) {
    switch (stage) {
        case Stage::Frame:
            s.Frame(1.f / 60.f);
            break;
        case Stage::GridSort:
            s.GridSort();
            break;
        case Stage::BitonicSort:
            s.BitonicSort(s.gridBuffer(), s.bitonicTempBuffer(), uint32_t(n));
            break;
        case Stage::Density:
            s.Density();
            break;
        case Stage::Force:
            s.Force();
            break;
        case Stage::Integrate:
            s.IntegrateOnly(false);
            break;
        case Stage::IntegrateWithColor:
            s.IntegrateOnly(true);
            break;
    }
}

void Run(benchmark::State& state, Stage stage) {
    const int n = int(state.range(0));
    const int threads = int(state.range(1));
    UseBackend(false);
    pf::ComputeDevice::SetThreadCount(threads);
    fluidscene::Scene& s = SettledScene(n);
    const Workload work = WorkOf(n, s);
    Prime(s);
    for (auto _ : state) {
        // A grid that is already in order sorts far faster than one a sub-step's motion has
        // stirred, so the sort is timed after an untimed sub-step, as in a frame.
        if (stage == Stage::GridSort) {
            state.PauseTiming();
            s.Density();
            s.Force();
            s.Integrate(false);
            RunHeld(s);
            state.ResumeTiming();
        }
        RunStage(s, stage, n);
        RunHeld(s);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["threads"] = threads;
    if (stage == Stage::Frame || stage == Stage::Density || stage == Stage::Force) {
        const double subSteps = stage == Stage::Frame ? 4.0 : 1.0;  // a 60 Hz frame runs 4
        state.counters["nbrs"] = work.nbrs;
        state.counters["cands"] = stage == Stage::Force ? work.listLanes : work.cands;
        // Seconds per pair and sub-step, printed with an SI prefix (n = nanoseconds).
        state.counters["ns_pair"] =
            benchmark::Counter(double(n) * work.nbrs * subSteps,
                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
}

void ArgsFor(benchmark::internal::Benchmark* b, std::initializer_list<int> threads) {
    for (int n : {4096, 8192, 16384, 32768})
        for (int t : threads) b->Args({n, t});
    b->ArgNames({"N", "threads"})->Unit(benchmark::kMicrosecond)->UseRealTime();
}
void Args(benchmark::internal::Benchmark* b) {
    ArgsFor(b, {1, 2});
}
// The whole frame also at the thread counts of a desktop; read those on a quiet machine.
void FrameArgs(benchmark::internal::Benchmark* b) {
    ArgsFor(b, {1, 2, 4, 8});
}

void RunGl(benchmark::State& state, Stage stage) {
    const int n = int(state.range(0));
    if (!UseBackend(true)) {
        state.SkipWithError("no GL context with compute shaders");
        return;
    }
    fluidscene::Scene& s = SettledScene(n);
    Prime(s);
    pf::GfxDevice::current()->Finish();
    const uint64_t before = pf::ComputeDevice::backend().dispatchCount();
    for (auto _ : state) {
        RunStage(s, stage, n);
        pf::GfxDevice::current()->Finish();  // the work, not only its issue
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["dispatches"] = double(pf::ComputeDevice::backend().dispatchCount() - before) /
                                   double(std::max<int64_t>(state.iterations(), 1));
}

void GlArgs(benchmark::internal::Benchmark* b) {
    for (int n : {4096, 8192}) b->Args({n});
    b->ArgNames({"N"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK_CAPTURE(Run, Frame, Stage::Frame)->Apply(FrameArgs);
BENCHMARK_CAPTURE(Run, GridSort, Stage::GridSort)->Apply(Args);
BENCHMARK_CAPTURE(Run, BitonicSort, Stage::BitonicSort)->Apply(Args);
BENCHMARK_CAPTURE(Run, DensityCS, Stage::Density)->Apply(Args);
BENCHMARK_CAPTURE(Run, ForceCS, Stage::Force)->Apply(Args);
BENCHMARK_CAPTURE(Run, IntegrateCS, Stage::Integrate)->Apply(Args);
BENCHMARK_CAPTURE(Run, IntegrateWithColorCS, Stage::IntegrateWithColor)->Apply(Args);

BENCHMARK_CAPTURE(RunGl, GlFrame, Stage::Frame)->Apply(GlArgs);
BENCHMARK_CAPTURE(RunGl, GlGridSort, Stage::GridSort)->Apply(GlArgs);
BENCHMARK_CAPTURE(RunGl, GlBitonicSort, Stage::BitonicSort)->Apply(GlArgs);
BENCHMARK_CAPTURE(RunGl, GlDensityCS, Stage::Density)->Apply(GlArgs);
BENCHMARK_CAPTURE(RunGl, GlForceCS, Stage::Force)->Apply(GlArgs);
BENCHMARK_CAPTURE(RunGl, GlIntegrateCS, Stage::Integrate)->Apply(GlArgs);
BENCHMARK_CAPTURE(RunGl, GlIntegrateWithColorCS, Stage::IntegrateWithColor)->Apply(GlArgs);

BENCHMARK_MAIN();
