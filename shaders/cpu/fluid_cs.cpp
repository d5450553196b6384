// The solver program "FluidCS": weakly compressible SPH in two dimensions over particles kept
// in grid-cell order (see grid_cs.cpp). Per sub-step: DensityCS (density and pressure),
// ForceCS (pressure and viscosity forces), then IntegrateCS or IntegrateWithColorCS (motion,
// walls, touches, the sound value and, for the colour variant, orientation and colour). All
// kernels run 256 threads a group.
//
// Model
// - Equation of state: p = K rho (1 + (rho / rho0)^4), K = _PressureStiffness * PRESSURE_SCALE.
//   Pressure is never negative, so the fluid is a gas that fills its box (no tensile clumping);
//   below the rest density it is nearly isothermal (sound speed about 7.5 units/s with the
//   defaults), above it stiffens quickly, which keeps crowding, and so neighbour counts, bounded.
// - Drag: besides the pair viscosity every particle is damped at DRAG_PER_VISCOSITY * _Viscosity
//   per second (1.5 with the defaults, about critical for the box's slowest sloshing mode).
// - Walls: within h of a wall, the pressure of the fluid the wall hides (WallPush), so the layer
//   along a wall is not pushed out by the fluid behind it; extra drag in a skin one effect radius
//   deep, strongest on the motion across the wall; a spring of _WallStiffness beyond
//   +-_SimSpaceSzHalf, damped while moving outwards; a hard limit a little further out, always
//   inside +-_SimAreaMaxHalf.
// - Touch: each record pushes the particles within its radius straight away from its centre,
//   with an acceleration of power * TOUCH_ACCEL falling linearly to 0 at the radius.
// - Sound value: the particle's speed in units per second (at most MAX_SPEED). Settled fluid is
//   far below 0.3, a finger tap splashes about 10.
// - Robustness: inputs are sanitised once per group (time step capped, non-finite vectors taken
//   as zero, flow and touch strength capped); speeds are capped and a non-finite result resets
//   the particle to rest at its last position. No -ffinite-math-only: these guards must stay.
//
// Vectorisation: a group copies the particles its neighbourhoods cover (one segment per grid
// row) into structure-of-arrays once; each particle then scans its three row ranges in 8-lane
// chunks with masked tails and one accumulator per lane (GCC vector extensions, SIMD on every
// target; an AVX2/FMA form of the force loop on x86 machines that have it). Lanes are summed in
// a fixed order, so results do not depend on the number of worker threads. Integration takes
// eight particles a pass, one per lane, with the same arithmetic as for one particle.
#include "fluid/ptcl_data.h"
#include "platform/compute/compute_device.h"
#include "platform/compute/cpu/cpu_kernel.h"
#include "shaders/cpu/cpu_programs.h"
#include "shaders/cpu/grid_layout.h"
#include "shaders/cpu/program_registry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace shaders {

namespace {

// The pair loops get an x86-64-v3 (AVX2, FMA) clone chosen at load time; elsewhere they are
// compiled for the baseline. Each machine always runs the same clone, so results stay
// reproducible on it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PAIR_LOOP __attribute__((target_clones("arch=x86-64-v3", "default"), noinline))
#else
#define PAIR_LOOP
#endif

constexpr uint32_t kGroup = 256;
constexpr int kLanes = 8;

constexpr float PRESSURE_SCALE = 100.f;
constexpr float DRAG_PER_VISCOSITY = 0.5f;
constexpr float TOUCH_ACCEL = 30.f;
constexpr float MAX_SPEED = 25.f;
constexpr float MAX_FLOW = 500.f;          // units/s^2; a hard shake gives a few hundred
constexpr float MAX_TOUCH_POWER = 100.f;
constexpr float MAX_TOUCH_RAD = 50.f;
constexpr float MAX_DT = 0.05f;
constexpr float WALL_MARGIN = 0.3f;        // hard limit beyond the box, inside the grid
constexpr float WALL_SKIN = 0.6f;          // depth inside the box over which the walls add drag
constexpr float WALL_DRAG = 10.f;          // extra drag per second at the wall
constexpr float WALL_NORMAL_DRAG = 40.f;   // and on the motion towards or away from that wall
constexpr float ROLL_STEPS = 4.f;          // sub-steps of a frame the colour pass stands for
constexpr float FAR_AWAY = 1.0e15f;        // position of padding lanes: never a neighbour

struct FluidParams {
    pf::Vec4 simSpaceSzHalf;
    pf::Vec4 simAreaMaxHalf;
    pf::Vec4 gravity;
    pf::Vec4 gridStartPos;
    pf::Vec4 matcapTexShift[CommonData::MAX_MAT_CNT];
    pf::Vec4 reflectionAdd[CommonData::MAX_MAT_CNT];
    pf::Vec4 reflectionTint[CommonData::MAX_MAT_CNT];
    pf::Vec4 densityColor[CommonData::MAX_MAT_CNT];
    int32_t ptclCnt;
    float timeDelta;
    float ptclEffectR;
    float pressureStiffness;
    float restDensity;
    float viscosity;
    float densityCoef;
    float gradPressureCoef;
    float lapViscosityCoef;
    float wallStiffness;
    float rotSpeed;
    int32_t tchCnt;
    int32_t gridDimX;
    int32_t gridDimY;
    float cellRevW;
    float pad;
};
static_assert(sizeof(FluidParams) % 16 == 0);

float Finite(float v, float fallback = 0.f) { return std::isfinite(v) ? v : fallback; }
pf::Vec2 Finite2(pf::Vec4 v) { return {Finite(v.x), Finite(v.y)}; }

// Constants of one dispatch, made safe to use without further checks.
struct Step {
    float h, h2, dt;
    float densityCoef, gradCoef, lapCoef;
    float pressureK, restRev;
    float viscosity, drag;
    float wallK, wallDamp;
    pf::Vec2 box, limit, flow;
    pf::Vec2 gridStart;
    int32_t dimX, dimY;
    float cellRev;
};

Step MakeStep(const FluidParams& p) {
    Step s;
    s.h = std::clamp(Finite(p.ptclEffectR, 0.6f), 0.01f, 100.f);
    s.h2 = s.h * s.h;
    s.dt = std::clamp(Finite(p.timeDelta), 0.f, MAX_DT);
    s.densityCoef = std::max(Finite(p.densityCoef), 0.f);
    s.gradCoef = Finite(p.gradPressureCoef);
    s.lapCoef = std::max(Finite(p.lapViscosityCoef), 0.f);
    s.pressureK = std::clamp(Finite(p.pressureStiffness), 0.f, 1.0e4f) * PRESSURE_SCALE;
    s.restRev = 1.f / std::max(Finite(p.restDensity, 1.f), 1.0e-3f);
    s.viscosity = std::clamp(Finite(p.viscosity), 0.f, 1.0e4f);
    s.drag = DRAG_PER_VISCOSITY * s.viscosity;
    // A spring stiffer than 1/dt^2 would overshoot; its damping is half the critical rate.
    const float kMax = s.dt > 0.f ? 1.f / (s.dt * s.dt) : 1.0e8f;
    s.wallK = std::clamp(Finite(p.wallStiffness), 0.f, kMax);
    s.wallDamp = std::sqrt(s.wallK);
    const pf::Vec2 maxHalf = glm::max(Finite2(p.simAreaMaxHalf), pf::Vec2(0.02f));
    s.box = glm::clamp(Finite2(p.simSpaceSzHalf), pf::Vec2(0.01f), maxHalf);
    s.limit = glm::max(glm::min(s.box + WALL_MARGIN, maxHalf - 0.01f), pf::Vec2(0.01f));
    s.flow = Finite2(p.gravity);
    const float flowLen = glm::length(s.flow);
    if (flowLen > MAX_FLOW) s.flow *= MAX_FLOW / flowLen;
    s.gridStart = Finite2(p.gridStartPos);
    s.dimX = SafeDim(p.gridDimX);
    s.dimY = SafeDim(p.gridDimY);
    s.cellRev = Finite(p.cellRevW);
    return s;
}

// The neighbourhood of a cell, clipped to the particles that exist.
struct Neighbourhood {
    CellRange rows[3];
    uint32_t total;
};

Neighbourhood NeighbourhoodOf(const AroundRange* around, uint32_t aroundCount, uint32_t cell, uint32_t n) {
    Neighbourhood nb{};
    if (cell >= aroundCount) return nb;
    for (int r = 0; r < 3; ++r) {
        const CellRange rg = around[cell].rows[r];
        const uint32_t first = std::min(rg.first, n), end = std::min(rg.end, n);
        nb.rows[r] = {first, std::max(first, end)};
        nb.total += nb.rows[r].end - nb.rows[r].first;
    }
    return nb;
}

// The neighbourhood and grid row of every particle of a group. Particles are in cell order, so
// most share their cell with the one before: a cell's neighbourhood is looked up once per run.
// runFirst receives the group-relative index of each run's first particle; returns the number
// of runs.
uint32_t Neighbourhoods(const pf::CpuKernelContext& ctx, const Step& s, const PtclDataStruct* ptcl, uint32_t begin,
                        uint32_t end, uint32_t n, Neighbourhood* nbs, int32_t* rows, uint32_t* runFirst) {
    const auto* around = ctx.buffers[0].as<const AroundRange>();
    uint32_t runs = 0, prevCell = 0;
    Neighbourhood nb{};
    for (uint32_t i = begin; i < end; ++i) {
        const pf::Vec2 pos = ptcl[i].pos;
        const int32_t cy = CellCoord(pos.y, s.gridStart.y, s.cellRev, s.dimY);
        const int32_t cx = CellCoord(pos.x, s.gridStart.x, s.cellRev, s.dimX);
        const uint32_t cell = uint32_t(cy * s.dimX + cx);
        if (i == begin || cell != prevCell) {
            nb = NeighbourhoodOf(around, ctx.buffers[0].count, cell, n);
            prevCell = cell;
            runFirst[runs++] = i - begin;
        }
        rows[i - begin] = cy;
        nbs[i - begin] = nb;
    }
    return runs;
}

// Up to three index ranges into structure-of-arrays copies of particles.
struct Ranges {
    uint32_t first[3];
    uint32_t end[3];
};

// 8 lanes as GCC vector extensions: SIMD on every target, and the operations are exactly the
// scalar ones lane by lane. Lane-wise sqrt becomes a vector sqrt (no errno). Vectors never
// cross a function boundary by value (the clones would disagree on the ABI).
typedef float f32x8 __attribute__((vector_size(32)));
typedef int32_t i32x8 __attribute__((vector_size(32)));

inline f32x8 Splat(float v) { return f32x8{} + v; }
inline f32x8 Load(const float* p) {
    f32x8 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
__attribute__((always_inline)) inline f32x8 Sqrt8(f32x8 v) {  // also inside the integration clones
    f32x8 r;
    for (int k = 0; k < kLanes; ++k) r[k] = std::sqrt(v[k]);
    return r;
}
inline float Sum8(f32x8 v) {  // fixed order, independent of the thread that runs it
    float s = 0.f;
    for (int k = 0; k < kLanes; ++k) s += v[k];
    return s;
}

// A group works on a copy of the particles its neighbourhoods cover: for each grid row they
// touch, the one contiguous segment of that row (in cell order) between the leftmost and the
// rightmost cell needed, copied once per group into structure-of-arrays. When that does not
// fit (crowded fluid, or particles not in cell order) each particle's neighbourhood is
// streamed through the same arrays in chunks instead.
constexpr uint32_t kBand = 4096;
constexpr int kMaxRows = 16;

struct Segment {
    uint32_t first, end, at;  // particles [first, end) copied to [at, at + end - first)
};

struct Band {
    Segment seg[kMaxRows];
    int rows = 0;
    int32_t row0 = 0;
    uint32_t size = 0;
    bool ok = false;
};

// Built from the first particle of each run of one cell (its neighbours are the run's).
Band BandOf(const Neighbourhood* nbs, const int32_t* cellRow, const uint32_t* runFirst, uint32_t runs) {
    Band b;
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (uint32_t r = 0; r < runs; ++r) {
        lo = std::min(lo, cellRow[runFirst[r]] - 1);
        hi = std::max(hi, cellRow[runFirst[r]] + 1);
    }
    if (hi - lo + 1 > kMaxRows) return b;
    b.row0 = lo;
    b.rows = hi - lo + 1;
    for (int r = 0; r < b.rows; ++r) b.seg[r] = {UINT32_MAX, 0, 0};
    for (uint32_t r = 0; r < runs; ++r) {
        const uint32_t i = runFirst[r];
        for (int k = 0; k < 3; ++k) {
            const CellRange& rg = nbs[i].rows[k];
            if (rg.end <= rg.first) continue;
            Segment& sg = b.seg[cellRow[i] - 1 + k - lo];
            sg.first = std::min(sg.first, rg.first);
            sg.end = std::max(sg.end, rg.end);
        }
    }
    for (int r = 0; r < b.rows; ++r) {
        Segment& sg = b.seg[r];
        if (sg.end <= sg.first) sg = {0, 0, 0};
        sg.at = b.size;
        b.size += sg.end - sg.first;
    }
    b.ok = b.size <= kBand;
    return b;
}

template <class F>
void CopyBand(const Band& b, F&& put) {
    for (int r = 0; r < b.rows; ++r)
        for (uint32_t j = b.seg[r].first; j < b.seg[r].end; ++j) put(j, b.seg[r].at + (j - b.seg[r].first));
}

Ranges RangesIn(const Neighbourhood& nb, const Band& b, int32_t cellRow) {
    Ranges r;
    for (int k = 0; k < 3; ++k) {
        const CellRange& rg = nb.rows[k];
        if (rg.end <= rg.first) {
            r.first[k] = r.end[k] = 0;
            continue;
        }
        const Segment& sg = b.seg[cellRow - 1 + k - b.row0];
        r.first[k] = sg.at + (rg.first - sg.first);
        r.end[k] = sg.at + (rg.end - sg.first);
    }
    return r;
}

// Calls f(j, slot) for candidates [skip, skip + kBand) of the neighbourhood; returns how many.
template <class F>
uint32_t ForChunk(const Neighbourhood& nb, uint32_t skip, F&& f) {
    uint32_t slot = 0;
    for (const CellRange& rg : nb.rows) {
        uint32_t len = rg.end - rg.first;
        if (skip >= len) {
            skip -= len;
            continue;
        }
        for (uint32_t j = rg.first + skip; j < rg.end && slot < kBand; ++j) f(j, slot++);
        skip = 0;
        if (slot == kBand) break;
    }
    return slot;
}

const i32x8 kIota = {0, 1, 2, 3, 4, 5, 6, 7};

// ---------------------------------------------------------------------------------------------
// DensityCS: _BufAroundPtclRange (R), _BufPtclRW (RW), _BufDensityRW (RW), _BufPressureRW (RW)

struct DensityArrays {
    float x[kBand + kLanes];
    float y[kBand + kLanes];
};

// Lanes at or past a range's end are masked, so a chunk may run over into the next range.
PAIR_LOOP float DensitySum(float xi, float yi, const DensityArrays& __restrict a, const Ranges& rg, float h2) {
    const f32x8 x = Splat(xi), y = Splat(yi), hh = Splat(h2), zero = {};
    f32x8 acc = {};
    for (int r = 0; r < 3; ++r) {
        const int32_t end = int32_t(rg.end[r]);
        for (int32_t c = int32_t(rg.first[r]); c < end; c += kLanes) {
            const f32x8 dx = x - Load(a.x + c), dy = y - Load(a.y + c);
            const f32x8 w = hh - (dx * dx + dy * dy);
            const auto in = ((kIota + c) < end) & (w > zero);
            acc += in ? w * w * w : zero;
        }
    }
    return Sum8(acc);
}

// Two particles of the same cell at once, sharing the candidate loads; per particle the same
// arithmetic as DensitySum.
PAIR_LOOP void DensitySumPair(float* out, const float* xy, const DensityArrays& __restrict a, const Ranges& rg,
                              float h2) {
    const f32x8 x0 = Splat(xy[0]), y0 = Splat(xy[1]), x1 = Splat(xy[2]), y1 = Splat(xy[3]);
    const f32x8 hh = Splat(h2), zero = {};
    f32x8 acc0 = {}, acc1 = {};
    for (int r = 0; r < 3; ++r) {
        const int32_t end = int32_t(rg.end[r]);
        for (int32_t c = int32_t(rg.first[r]); c < end; c += kLanes) {
            const f32x8 X = Load(a.x + c), Y = Load(a.y + c);
            const auto live = (kIota + c) < end;
            const f32x8 dx0 = x0 - X, dy0 = y0 - Y, dx1 = x1 - X, dy1 = y1 - Y;
            const f32x8 w0 = hh - (dx0 * dx0 + dy0 * dy0), w1 = hh - (dx1 * dx1 + dy1 * dy1);
            acc0 += (live & (w0 > zero)) ? w0 * w0 * w0 : zero;
            acc1 += (live & (w1 > zero)) ? w1 * w1 * w1 : zero;
        }
    }
    out[0] = Sum8(acc0);
    out[1] = Sum8(acc1);
}

void Density(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t, uint32_t) {
    const auto& p = ctx.Params<FluidParams>();
    const Step s = MakeStep(p);
    auto* ptcl = ctx.buffers[1].as<PtclDataStruct>();
    auto* density = ctx.buffers[2].as<float>();
    auto* pressure = ctx.buffers[3].as<float>();
    const uint32_t n = std::min({uint32_t(std::max(p.ptclCnt, 0)), ctx.buffers[1].count, ctx.buffers[2].count,
                                 ctx.buffers[3].count});
    const uint32_t begin = gx * kGroup, end = std::min(n, begin + kGroup);
    if (begin >= end) return;

    Neighbourhood nbs[kGroup];
    int32_t rows[kGroup];
    uint32_t runFirst[kGroup];
    const uint32_t runs = Neighbourhoods(ctx, s, ptcl, begin, end, n, nbs, rows, runFirst);
    const Band band = BandOf(nbs, rows, runFirst, runs);

    DensityArrays arr;
    auto put = [&](uint32_t j, uint32_t slot) {
        arr.x[slot] = ptcl[j].pos.x;
        arr.y[slot] = ptcl[j].pos.y;
    };
    auto pad = [&](uint32_t m) {
        for (uint32_t k = m; k < m + kLanes; ++k) arr.x[k] = arr.y[k] = FAR_AWAY;
    };
    if (band.ok) {
        CopyBand(band, put);
        pad(band.size);
    }
    auto store = [&](uint32_t i, float sum) {
        if (!(sum > 0.f)) sum = s.h2 * s.h2 * s.h2;  // at least itself, even if the grid missed it
        const float rho = std::max(s.densityCoef * sum, 1.0e-6f);
        const float q = rho * s.restRev, q2 = q * q;
        const float prs = std::min(s.pressureK * rho * (1.f + q2 * q2), 1.0e9f);
        density[i] = rho;
        pressure[i] = std::isfinite(prs) ? prs : 0.f;
        ptcl[i].preDensity = rho;
    };
    for (uint32_t i = begin; i < end; ++i) {
        const Neighbourhood& nb = nbs[i - begin];
        const pf::Vec2 pos = ptcl[i].pos;
        if (band.ok && i + 1 < end && rows[i - begin] == rows[i + 1 - begin] &&
            std::memcmp(&nbs[i - begin].rows, &nbs[i + 1 - begin].rows, sizeof nb.rows) == 0) {
            const float xy[4] = {pos.x, pos.y, ptcl[i + 1].pos.x, ptcl[i + 1].pos.y};
            float sums[2];
            DensitySumPair(sums, xy, arr, RangesIn(nb, band, rows[i - begin]), s.h2);
            store(i, sums[0]);
            store(i + 1, sums[1]);
            ++i;
            continue;
        }
        float sum = 0.f;
        if (band.ok) {
            sum = DensitySum(pos.x, pos.y, arr, RangesIn(nb, band, rows[i - begin]), s.h2);
        } else {
            for (uint32_t skip = 0; skip < nb.total; skip += kBand) {
                const uint32_t m = ForChunk(nb, skip, put);
                pad(m);
                sum += DensitySum(pos.x, pos.y, arr, Ranges{{0, 0, 0}, {m, 0, 0}}, s.h2);
            }
        }
        store(i, sum);
    }
}

// ---------------------------------------------------------------------------------------------
// ForceCS: _BufAroundPtclRange (R), _BufPtcl (R), _BufDensity (R), _BufPressure (R), _BufForceRW (RW)

struct ForceArrays {
    float x[kBand + kLanes];
    float y[kBand + kLanes];
    float vx[kBand + kLanes];
    float vy[kBand + kLanes];
    float prsPerRho[kBand + kLanes];  // p_j / rho_j (holds p_j until FinishForceArrays)
    float rhoRev[kBand + kLanes];     // 1 / rho_j (holds rho_j until FinishForceArrays)
};

struct ForceSums {
    float px = 0.f, py = 0.f;  // pressure: sum (p_i + p_j)/rho_j (h-r)^2 d/r
    float vx = 0.f, vy = 0.f;  // viscosity: sum (v_j - v_i)/rho_j (h-r)
    float w = 0.f;             // viscosity weight: sum (h-r)/rho_j
};

void ForceSumGeneric(ForceSums& __restrict out, const float* me, const ForceArrays& __restrict a, const Ranges& rg,
                     float h, float h2) {
    const f32x8 xi = Splat(me[0]), yi = Splat(me[1]), vxi = Splat(me[2]), vyi = Splat(me[3]), pi = Splat(me[4]);
    const f32x8 hv = Splat(h), hh = Splat(h2), eps = Splat(1.0e-12f), zero = {};
    f32x8 px = {}, py = {}, vx = {}, vy = {}, ws = {};
    for (int r = 0; r < 3; ++r) {
        const int32_t end = int32_t(rg.end[r]);
        for (int32_t c = int32_t(rg.first[r]); c < end; c += kLanes) {
            const f32x8 dx = xi - Load(a.x + c), dy = yi - Load(a.y + c);
            const f32x8 r2 = dx * dx + dy * dy;
            // Itself (and an exact overlap) has r2 == 0 and no direction: excluded.
            const auto in = ((kIota + c) < end) & (r2 < hh) & (r2 > eps);
            const f32x8 dist = Sqrt8(r2 > eps ? r2 : eps);
            const f32x8 hr = in ? hv - dist : zero;
            const f32x8 rr = in ? Load(a.rhoRev + c) : zero;
            const f32x8 prs = (pi * rr + (in ? Load(a.prsPerRho + c) : zero)) * hr * hr / dist;
            px += prs * dx;
            py += prs * dy;
            const f32x8 vw = rr * hr;
            vx += (in ? Load(a.vx + c) - vxi : zero) * vw;
            vy += (in ? Load(a.vy + c) - vyi : zero) * vw;
            ws += vw;
        }
    }
    out.px += Sum8(px);
    out.py += Sum8(py);
    out.vx += Sum8(vx);
    out.vy += Sum8(vy);
    out.w += Sum8(ws);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// The same sum with AVX2 and FMA: 1/r from the hardware reciprocal square root refined by one
// Newton step (relative error about 1e-7) instead of a square root and a division, which share
// one slow unit. The estimate is exact to the CPU model, so a machine always gets the same bits.
__attribute__((target("arch=x86-64-v3"))) void ForceSumAvx2(ForceSums& __restrict out, const float* me,
                                                           const ForceArrays& __restrict a, const Ranges& rg,
                                                           float h, float h2) {
    const __m256 xi = _mm256_set1_ps(me[0]), yi = _mm256_set1_ps(me[1]), vxi = _mm256_set1_ps(me[2]),
                 vyi = _mm256_set1_ps(me[3]), pi = _mm256_set1_ps(me[4]);
    const __m256 hv = _mm256_set1_ps(h), hh = _mm256_set1_ps(h2), eps = _mm256_set1_ps(1.0e-12f);
    const __m256 half = _mm256_set1_ps(0.5f), threeHalves = _mm256_set1_ps(1.5f);
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256 px = _mm256_setzero_ps(), py = px, vx = px, vy = px, ws = px;
    for (int r = 0; r < 3; ++r) {
        const int32_t end = int32_t(rg.end[r]);
        const __m256i endv = _mm256_set1_epi32(end);
        for (int32_t c = int32_t(rg.first[r]); c < end; c += kLanes) {
            const __m256 dx = _mm256_sub_ps(xi, _mm256_loadu_ps(a.x + c));
            const __m256 dy = _mm256_sub_ps(yi, _mm256_loadu_ps(a.y + c));
            const __m256 r2 = _mm256_fmadd_ps(dx, dx, _mm256_mul_ps(dy, dy));
            const __m256 live = _mm256_castsi256_ps(_mm256_cmpgt_epi32(endv, _mm256_add_epi32(iota, _mm256_set1_epi32(c))));
            const __m256 in = _mm256_and_ps(live, _mm256_and_ps(_mm256_cmp_ps(r2, hh, _CMP_LT_OQ), _mm256_cmp_ps(r2, eps, _CMP_GT_OQ)));
            const __m256 rs = _mm256_max_ps(r2, eps);
            __m256 inv = _mm256_rsqrt_ps(rs);
            inv = _mm256_mul_ps(inv, _mm256_fnmadd_ps(_mm256_mul_ps(half, rs), _mm256_mul_ps(inv, inv), threeHalves));
            const __m256 dist = _mm256_mul_ps(rs, inv);
            // Every lane read is a finite copy or padding, so masking hr alone zeroes a lane.
            const __m256 hr = _mm256_and_ps(in, _mm256_sub_ps(hv, dist));
            const __m256 rr = _mm256_loadu_ps(a.rhoRev + c);
            const __m256 prs = _mm256_mul_ps(
                _mm256_mul_ps(_mm256_fmadd_ps(pi, rr, _mm256_loadu_ps(a.prsPerRho + c)), _mm256_mul_ps(hr, hr)), inv);
            px = _mm256_fmadd_ps(prs, dx, px);
            py = _mm256_fmadd_ps(prs, dy, py);
            const __m256 vw = _mm256_mul_ps(rr, hr);
            vx = _mm256_fmadd_ps(_mm256_sub_ps(_mm256_loadu_ps(a.vx + c), vxi), vw, vx);
            vy = _mm256_fmadd_ps(_mm256_sub_ps(_mm256_loadu_ps(a.vy + c), vyi), vw, vy);
            ws = _mm256_add_ps(ws, vw);
        }
    }
    alignas(32) float l[5][8];
    _mm256_store_ps(l[0], px);
    _mm256_store_ps(l[1], py);
    _mm256_store_ps(l[2], vx);
    _mm256_store_ps(l[3], vy);
    _mm256_store_ps(l[4], ws);
    float sum[5] = {};
    for (int q = 0; q < 5; ++q)
        for (int k = 0; k < kLanes; ++k) sum[q] += l[q][k];
    out.px += sum[0];
    out.py += sum[1];
    out.vx += sum[2];
    out.vy += sum[3];
    out.w += sum[4];
}
// Two particles of the same cell at once: they share every candidate, so each chunk is loaded
// once for both. Per particle the arithmetic is exactly that of ForceSumAvx2.
__attribute__((target("arch=x86-64-v3"))) void ForceSumAvx2Pair(ForceSums* __restrict out, const float* me0,
                                                               const float* me1, const ForceArrays& __restrict a,
                                                               const Ranges& rg, float h, float h2) {
    const __m256 hv = _mm256_set1_ps(h), hh = _mm256_set1_ps(h2), eps = _mm256_set1_ps(1.0e-12f);
    const __m256 half = _mm256_set1_ps(0.5f), threeHalves = _mm256_set1_ps(1.5f);
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const float* me[2] = {me0, me1};
    __m256 xi[2], yi[2], vxi[2], vyi[2], pi[2], px[2], py[2], vx[2], vy[2], ws[2];
    for (int q = 0; q < 2; ++q) {
        xi[q] = _mm256_set1_ps(me[q][0]);
        yi[q] = _mm256_set1_ps(me[q][1]);
        vxi[q] = _mm256_set1_ps(me[q][2]);
        vyi[q] = _mm256_set1_ps(me[q][3]);
        pi[q] = _mm256_set1_ps(me[q][4]);
        px[q] = py[q] = vx[q] = vy[q] = ws[q] = _mm256_setzero_ps();
    }
    for (int r = 0; r < 3; ++r) {
        const int32_t end = int32_t(rg.end[r]);
        const __m256i endv = _mm256_set1_epi32(end);
        for (int32_t c = int32_t(rg.first[r]); c < end; c += kLanes) {
            const __m256 live = _mm256_castsi256_ps(_mm256_cmpgt_epi32(endv, _mm256_add_epi32(iota, _mm256_set1_epi32(c))));
            const __m256 X = _mm256_loadu_ps(a.x + c), Y = _mm256_loadu_ps(a.y + c);
            const __m256 rr = _mm256_loadu_ps(a.rhoRev + c), pp = _mm256_loadu_ps(a.prsPerRho + c);
            const __m256 VX = _mm256_loadu_ps(a.vx + c), VY = _mm256_loadu_ps(a.vy + c);
            for (int q = 0; q < 2; ++q) {
                const __m256 dx = _mm256_sub_ps(xi[q], X), dy = _mm256_sub_ps(yi[q], Y);
                const __m256 r2 = _mm256_fmadd_ps(dx, dx, _mm256_mul_ps(dy, dy));
                const __m256 in =
                    _mm256_and_ps(live, _mm256_and_ps(_mm256_cmp_ps(r2, hh, _CMP_LT_OQ), _mm256_cmp_ps(r2, eps, _CMP_GT_OQ)));
                const __m256 rs = _mm256_max_ps(r2, eps);
                __m256 inv = _mm256_rsqrt_ps(rs);
                inv = _mm256_mul_ps(inv, _mm256_fnmadd_ps(_mm256_mul_ps(half, rs), _mm256_mul_ps(inv, inv), threeHalves));
                const __m256 dist = _mm256_mul_ps(rs, inv);
                const __m256 hr = _mm256_and_ps(in, _mm256_sub_ps(hv, dist));
                const __m256 prs = _mm256_mul_ps(_mm256_mul_ps(_mm256_fmadd_ps(pi[q], rr, pp), _mm256_mul_ps(hr, hr)), inv);
                px[q] = _mm256_fmadd_ps(prs, dx, px[q]);
                py[q] = _mm256_fmadd_ps(prs, dy, py[q]);
                const __m256 vw = _mm256_mul_ps(rr, hr);
                vx[q] = _mm256_fmadd_ps(_mm256_sub_ps(VX, vxi[q]), vw, vx[q]);
                vy[q] = _mm256_fmadd_ps(_mm256_sub_ps(VY, vyi[q]), vw, vy[q]);
                ws[q] = _mm256_add_ps(ws[q], vw);
            }
        }
    }
    for (int q = 0; q < 2; ++q) {
        alignas(32) float l[5][8];
        _mm256_store_ps(l[0], px[q]);
        _mm256_store_ps(l[1], py[q]);
        _mm256_store_ps(l[2], vx[q]);
        _mm256_store_ps(l[3], vy[q]);
        _mm256_store_ps(l[4], ws[q]);
        float sum[5] = {};
        for (int k = 0; k < 5; ++k)
            for (int j = 0; j < kLanes; ++j) sum[k] += l[k][j];
        out[q].px += sum[0];
        out[q].py += sum[1];
        out[q].vx += sum[2];
        out[q].vy += sum[3];
        out[q].w += sum[4];
    }
}
#endif

using ForceSumFn = void (*)(ForceSums&, const float*, const ForceArrays&, const Ranges&, float, float);

using ForceSumPairFn = void (*)(ForceSums*, const float*, const float*, const ForceArrays&, const Ranges&, float,
                                float);

bool HasAvx2Fma() {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
const ForceSumFn ForceSum = HasAvx2Fma() ? &ForceSumAvx2 : &ForceSumGeneric;
const ForceSumPairFn ForceSumPair = HasAvx2Fma() ? &ForceSumAvx2Pair : nullptr;
#else
const ForceSumFn ForceSum = &ForceSumGeneric;
const ForceSumPairFn ForceSumPair = nullptr;
#endif

// Turns copied densities and pressures into 1/rho and p/rho; m + padding lanes.
PAIR_LOOP void FinishForceArrays(ForceArrays& __restrict a, uint32_t m) {
    const f32x8 lo = Splat(1.0e-6f), one = Splat(1.f);
    for (uint32_t c = 0; c < m; c += kLanes) {
        f32x8 rho = Load(a.rhoRev + c);
        rho = rho > lo ? rho : lo;
        const f32x8 rr = one / rho;
        const f32x8 pp = Load(a.prsPerRho + c) * rr;
        __builtin_memcpy(a.rhoRev + c, &rr, sizeof rr);
        __builtin_memcpy(a.prsPerRho + c, &pp, sizeof pp);
    }
}

// The push of the fluid a wall hides. A particle within h of a wall is missing the neighbours
// that fluid would have behind the wall; pretending they are there, with its own pressure and
// density, gives an inward force p_i * B(d) (force units as ForceCS writes them), where B(d) is
// the spiky gradient summed over the half plane beyond the wall at distance d:
// B(d) = 10 / (pi h^5) * integral over y of (h - sqrt(d^2 + y^2))^3. Without it the layer
// along a wall is pushed outwards by the fluid behind it and never settles.
struct WallPush {
    static constexpr int kSteps = 32;
    float table[kSteps + 1];
    float h = 0.f, stepRev = 0.f;

    explicit WallPush(float hh) : h(hh), stepRev(float(kSteps) / hh) {
        const float norm = 10.f / (3.14159265f * hh * hh * hh * hh * hh);
        for (int k = 0; k <= kSteps; ++k) {
            const float d = hh * float(k) / float(kSteps);
            const float yMax = std::sqrt(std::max(hh * hh - d * d, 0.f));
            float sum = 0.f;  // midpoint rule over 0 .. yMax, doubled for both sides
            constexpr int kQuad = 24;
            for (int q = 0; q < kQuad; ++q) {
                const float y = yMax * (float(q) + 0.5f) / float(kQuad);
                const float w = hh - std::sqrt(d * d + y * y);
                sum += w * w * w;
            }
            table[k] = 2.f * norm * sum * yMax / float(kQuad);
        }
    }
    float operator()(float d) const {  // d: distance inside the wall (negative past it)
        if (d >= h) return 0.f;
        const float t = std::max(d, 0.f) * stepRev;
        const int k = std::min(int(t), kSteps - 1);
        return table[k] + (table[k + 1] - table[k]) * (t - float(k));
    }
};

void Force(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t, uint32_t) {
    const auto& p = ctx.Params<FluidParams>();
    const Step s = MakeStep(p);
    const auto* ptcl = ctx.buffers[1].as<const PtclDataStruct>();
    const auto* density = ctx.buffers[2].as<const float>();
    const auto* pressure = ctx.buffers[3].as<const float>();
    auto* force = ctx.buffers[4].as<pf::Vec2>();
    const uint32_t n = std::min({uint32_t(std::max(p.ptclCnt, 0)), ctx.buffers[1].count, ctx.buffers[2].count,
                                 ctx.buffers[3].count, ctx.buffers[4].count});
    const uint32_t begin = gx * kGroup, end = std::min(n, begin + kGroup);
    if (begin >= end) return;
    const float viscCoef = s.viscosity * s.lapCoef;
    const WallPush wallPush(s.h);

    Neighbourhood nbs[kGroup];
    int32_t rows[kGroup];
    uint32_t runFirst[kGroup];
    const uint32_t runs = Neighbourhoods(ctx, s, ptcl, begin, end, n, nbs, rows, runFirst);
    const Band band = BandOf(nbs, rows, runFirst, runs);

    ForceArrays arr;
    auto put = [&](uint32_t j, uint32_t slot) {
        const PtclDataStruct& q = ptcl[j];
        arr.x[slot] = q.pos.x;
        arr.y[slot] = q.pos.y;
        arr.vx[slot] = q.velocity.x;
        arr.vy[slot] = q.velocity.y;
        arr.prsPerRho[slot] = pressure[j];
        arr.rhoRev[slot] = density[j];
    };
    auto finish = [&](uint32_t m) {
        for (uint32_t k = m; k < m + kLanes; ++k) {
            arr.x[k] = arr.y[k] = FAR_AWAY;
            arr.vx[k] = arr.vy[k] = arr.prsPerRho[k] = 0.f;
            arr.rhoRev[k] = 1.f;
        }
        FinishForceArrays(arr, m);
    };
    if (band.ok) {
        CopyBand(band, put);
        finish(band.size);
    }
    // The force on particle i from its sums; written the same way whether i was summed alone or
    // in a pair, so the result does not depend on the pairing.
    auto store = [&](uint32_t i, const ForceSums& acc) {
        const float rhoI = std::max(density[i], 1.0e-6f);
        pf::Vec2 f = -0.5f * s.gradCoef * pf::Vec2(acc.px, acc.py);
        pf::Vec2 fv = viscCoef * pf::Vec2(acc.vx, acc.vy);
        // Explicit viscosity overshoots once dt * rate passes 1; limit the rate so it only relaxes.
        const float rate = s.dt * viscCoef * acc.w / rhoI;
        if (rate > 0.5f) fv *= 0.5f / rate;
        f += fv;
        const pf::Vec2 pos = ptcl[i].pos;
        f.x += pressure[i] * (wallPush(s.box.x + pos.x) - wallPush(s.box.x - pos.x));
        f.y += pressure[i] * (wallPush(s.box.y + pos.y) - wallPush(s.box.y - pos.y));
        force[i] = std::isfinite(f.x) && std::isfinite(f.y) ? f : pf::Vec2(0.f);
    };
    auto sameRanges = [&](uint32_t a, uint32_t b) {
        for (int k = 0; k < 3; ++k)
            if (nbs[a].rows[k].first != nbs[b].rows[k].first || nbs[a].rows[k].end != nbs[b].rows[k].end) return false;
        return rows[a] == rows[b];
    };
    for (uint32_t i = begin; i < end; ++i) {
        const Neighbourhood& nb = nbs[i - begin];
        const PtclDataStruct& me = ptcl[i];
        const float mine[5] = {me.pos.x, me.pos.y, me.velocity.x, me.velocity.y, pressure[i]};
        if (band.ok && ForceSumPair && i + 1 < end && sameRanges(i - begin, i + 1 - begin)) {
            const PtclDataStruct& next = ptcl[i + 1];
            const float theirs[5] = {next.pos.x, next.pos.y, next.velocity.x, next.velocity.y, pressure[i + 1]};
            ForceSums acc[2];
            ForceSumPair(acc, mine, theirs, arr, RangesIn(nb, band, rows[i - begin]), s.h, s.h2);
            store(i, acc[0]);
            store(i + 1, acc[1]);
            ++i;
            continue;
        }
        ForceSums acc;
        if (band.ok) {
            ForceSum(acc, mine, arr, RangesIn(nb, band, rows[i - begin]), s.h, s.h2);
        } else {
            for (uint32_t skip = 0; skip < nb.total; skip += kBand) {
                const uint32_t m = ForChunk(nb, skip, put);
                finish(m);
                ForceSum(acc, mine, arr, Ranges{{0, 0, 0}, {m, 0, 0}}, s.h, s.h2);
            }
        }
        store(i, acc);
    }
}

// ---------------------------------------------------------------------------------------------
// IntegrateCS / IntegrateWithColorCS: _BufPtcl (R), _BufDensity (R), _BufForce (R),
// _BufPtclRW (RW), _BufTch (R), _BufForCPU_RW (RW); colour: texture _MatcapTex.

struct Touch {
    pf::Vec2 pos;
    float accel;   // power * TOUCH_ACCEL
    float rad, radRev, radSq;
};

uint32_t LoadTouches(const pf::CpuKernelContext& ctx, int32_t tchCnt, Touch* out) {
    const auto* tch = ctx.buffers[4].as<const PtclTchDataStruct>();
    const uint32_t cnt = std::min(uint32_t(std::max(tchCnt, 0)), ctx.buffers[4].count);
    uint32_t used = 0;
    for (uint32_t t = 0; t < cnt; ++t) {
        const PtclTchDataStruct& r = tch[t];
        if (!std::isfinite(r.pos.x) || !std::isfinite(r.pos.y) || !std::isfinite(r.power) || !std::isfinite(r.rad))
            continue;
        const float rad = std::min(r.rad, MAX_TOUCH_RAD);
        if (rad <= 1.0e-4f) continue;
        const float radSq = std::min(std::isfinite(r.radSq) ? r.radSq : 0.f, rad * rad);
        out[used++] = {r.pos, std::clamp(r.power, -MAX_TOUCH_POWER, MAX_TOUCH_POWER) * TOUCH_ACCEL, rad, 1.f / rad,
                       radSq};
    }
    return used;
}

// Integration runs eight particles at a time, one per lane, with lane by lane exactly the
// arithmetic of a single particle. The x86 clone is plain AVX2 without FMA, so no product is
// fused and both clones give the same bits. Lanes past the group's end repeat its last particle
// and are not stored.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LANE_LOOP __attribute__((target_clones("avx2", "default"), noinline))
#else
#define LANE_LOOP
#endif
#define LANES_INLINE __attribute__((always_inline)) inline

typedef uint32_t u32x8 __attribute__((vector_size(32)));

LANES_INLINE i32x8 IsFinite8(f32x8 v) {
    const i32x8 bits = (i32x8)v & 0x7fffffff;
    return bits < 0x7f800000;
}
// The comparisons std::min, std::max and glm's min, max, abs and clamp make, NaN included.
LANES_INLINE f32x8 Min8(f32x8 a, f32x8 b) { return b < a ? b : a; }
LANES_INLINE f32x8 Max8(f32x8 a, f32x8 b) { return a < b ? b : a; }
LANES_INLINE f32x8 Abs8(f32x8 a) { return a >= f32x8{} ? a : -a; }

struct Quat8 {
    f32x8 x, y, z, w;
};

LANES_INLINE Quat8 QuatMul8(const Quat8& a, const Quat8& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The particle rolls over the screen like a ball: about the in-plane axis perpendicular to its
// motion, by an angle proportional to the distance it travelled (at most 1 radian a frame, so
// the half-angle series below stays exact to float precision).
LANES_INLINE Quat8 Roll8(Quat8 q, f32x8 vx, f32x8 vy, float rollPerSpeed) {
    const f32x8 zero = {}, one = Splat(1.f);
    const f32x8 speed2 = vx * vx + vy * vy;
    const i32x8 moving = speed2 > Splat(1.0e-10f);
    const f32x8 speed = Sqrt8(speed2);
    const f32x8 half = Min8(speed * Splat(rollPerSpeed), one) * Splat(0.5f), h2 = half * half;
    const f32x8 sn = half * (one - h2 * (Splat(1.f / 6.f) - h2 * (Splat(1.f / 120.f) - h2 * Splat(1.f / 5040.f))));
    const f32x8 cs = one - h2 * (Splat(0.5f) - h2 * (Splat(1.f / 24.f) - h2 * Splat(1.f / 720.f)));
    const f32x8 k = sn / speed;
    const Quat8 turned = QuatMul8({-vy * k, vx * k, zero, cs}, q);
    q.x = moving ? turned.x : q.x;
    q.y = moving ? turned.y : q.y;
    q.z = moving ? turned.z : q.z;
    q.w = moving ? turned.w : q.w;
    const f32x8 len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    const i32x8 ok = (len2 > Splat(1.0e-12f)) & (len2 < Splat(1.0e12f));  // false for NaN too
    const f32x8 inv = one / Sqrt8(len2);
    return {ok ? q.x * inv : zero, ok ? q.y * inv : zero, ok ? q.z * inv : zero, ok ? q.w * inv : one};
}

// Per-material values of one dispatch, sanitised once: colour terms per material, and the
// texture shift and scale as 8-entry tables (one entry per material, the last unused) that a
// lane picks from by its material index.
struct Materials {
    pf::Vec4 tint[CommonData::MAX_MAT_CNT], add[CommonData::MAX_MAT_CNT], dens[CommonData::MAX_MAT_CNT];
    alignas(32) float shiftX[kLanes], shiftY[kLanes], halfScale[kLanes];
};
static_assert(CommonData::MAX_MAT_CNT <= kLanes);

void LoadMaterials(const FluidParams& p, Materials& out) {
    auto fin = [](pf::Vec4 v) { return pf::Vec4(Finite(v.x), Finite(v.y), Finite(v.z), Finite(v.w)); };
    for (int m = 0; m < kLanes; ++m) out.shiftX[m] = out.shiftY[m] = out.halfScale[m] = 0.f;
    for (int m = 0; m < CommonData::MAX_MAT_CNT; ++m) {
        out.tint[m] = fin(p.reflectionTint[m]);
        out.add[m] = fin(p.reflectionAdd[m]);
        out.dens[m] = fin(p.densityColor[m]);
        out.shiftX[m] = Finite(p.matcapTexShift[m].x);
        out.shiftY[m] = Finite(p.matcapTexShift[m].y);
        out.halfScale[m] = 0.5f * Finite(p.matcapTexShift[m].z, 1.f);
    }
}

// Where eight particles look up the matcap, as CpuTexture::SampleBilinear addresses it (clamp
// to edge, NaN reads as 0): the texel offsets of the four corners and the blend weights.
struct TexelTaps {
    i32x8 at[4];  // float offsets of corners x0 y0, x1 y0, x0 y1, x1 y1
    f32x8 tx, ty;
};

// The facing direction of the particle (its local +z) in view space picks the matcap spot.
LANES_INLINE TexelTaps MatcapTaps(const Materials& mats, const pf::CpuTexture& tex, const Quat8& q, i32x8 mat) {
    const f32x8 zero = {}, one = Splat(1.f), two = Splat(2.f), half = Splat(0.5f);
    const f32x8 halfScale = __builtin_shuffle(Load(mats.halfScale), mat);
    const f32x8 nx = two * (q.x * q.z + q.w * q.y), ny = two * (q.y * q.z - q.w * q.x);
    f32x8 u = nx * halfScale + half + __builtin_shuffle(Load(mats.shiftX), mat);
    f32x8 v = ny * halfScale + half + __builtin_shuffle(Load(mats.shiftY), mat);
    u = u > zero ? (u < one ? u : one) : zero;
    v = v > zero ? (v < one ? v : one) : zero;
    const f32x8 fx = u * Splat(float(tex.width)) + half, fy = v * Splat(float(tex.height)) + half;
    const i32x8 ix = __builtin_convertvector(fx, i32x8), iy = __builtin_convertvector(fy, i32x8);
    TexelTaps t;
    t.tx = fx - __builtin_convertvector(ix, f32x8);
    t.ty = fy - __builtin_convertvector(iy, f32x8);
    const i32x8 izero = {}, ione = izero + 1, w = izero + tex.width, h = izero + tex.height;
    const i32x8 x0 = ix > izero ? ix - ione : izero, x1 = ix < w ? ix : w - ione;
    const i32x8 y0 = iy > izero ? iy - ione : izero, y1 = iy < h ? iy : h - ione;
    const i32x8 row0 = y0 * w * 4, row1 = y1 * w * 4;
    t.at[0] = row0 + x0 * 4;
    t.at[1] = row0 + x1 * 4;
    t.at[2] = row1 + x0 * 4;
    t.at[3] = row1 + x1 * 4;
    return t;
}

// The colour of lane k, all four channels at once: the bilinear texel, tinted, lifted and
// coloured by density as its material says.
typedef float f32x4 __attribute__((vector_size(16)));

LANES_INLINE f32x4 Load4(const float* p) {
    f32x4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

LANES_INLINE f32x4 LaneColour(const Materials& mats, const pf::CpuTexture& tex, const TexelTaps& t, int k, int32_t m,
                              float dens01) {
    const f32x4 t00 = Load4(tex.texels + t.at[0][k]), t01 = Load4(tex.texels + t.at[1][k]);
    const f32x4 t10 = Load4(tex.texels + t.at[2][k]), t11 = Load4(tex.texels + t.at[3][k]);
    const f32x4 tx = f32x4{} + t.tx[k], ty = f32x4{} + t.ty[k];
    const f32x4 a = t00 + (t01 - t00) * tx;
    const f32x4 b = t10 + (t11 - t10) * tx;
    const f32x4 texel = a + (b - a) * ty;
    const f32x4 c = texel * Load4(&mats.tint[m].x) + Load4(&mats.add[m].x) + Load4(&mats.dens[m].x) * dens01;
    const f32x4 lo = {}, hi = {64.f, 64.f, 64.f, 1.f};
    const f32x4 up = c < lo ? lo : c;  // NaN cannot arise: every input is finite
    return hi < up ? hi : up;
}

// The acceleration of the spring beyond a wall on one axis; sets the damping while the particle
// moves outwards.
LANES_INLINE f32x8 WallAccel8(f32x8 x, f32x8 v, float box, const Step& s, f32x8& dampRate) {
    const f32x8 zero = {}, b = Splat(box), k = Splat(s.wallK);
    const i32x8 above = x > b, below = ~above & (x < -b);
    dampRate = ((above & (v > zero)) | (below & (v < zero))) ? Splat(s.wallDamp) : zero;
    return above ? -k * (x - b) : (below ? k * (-b - x) : zero);
}

struct IntegrateArgs {
    const PtclDataStruct* src;
    const float* density;
    const pf::Vec2* force;
    PtclDataStruct* dst;
    float* sound;
    uint32_t soundCount;
    const Step* step;
    const Touch* touches;
    uint32_t tchUsed;
    float dragFactor;
    float rollPerSpeed;
    const Materials* mats;
    const pf::CpuTexture* tex;
};

template <bool kColour>
LANES_INLINE void IntegrateLanes(const IntegrateArgs& g, uint32_t i, uint32_t end) {
    const Step& s = *g.step;
    const f32x8 zero = {}, one = Splat(1.f), dt = Splat(s.dt);
    uint32_t at[kLanes];
    for (int k = 0; k < kLanes; ++k) at[k] = std::min(i + uint32_t(k), end - 1);
    f32x8 x0x = {}, x0y = {}, v0x = {}, v0y = {}, rhoIn = {}, fx = {}, fy = {};
    u32x8 ids = {};
    i32x8 matIdx = {};
    Quat8 q = {};
    for (int k = 0; k < kLanes; ++k) {
        const PtclDataStruct& r = g.src[at[k]];
        x0x[k] = r.pos.x;
        x0y[k] = r.pos.y;
        v0x[k] = r.velocity.x;
        v0y[k] = r.velocity.y;
        ids[k] = r.ptclIdx;
        rhoIn[k] = g.density[at[k]];
        fx[k] = g.force[at[k]].x;
        fy[k] = g.force[at[k]].y;
        if constexpr (kColour) {
            matIdx[k] = r.matIdx;
            q.x[k] = r.quaternion.x;
            q.y[k] = r.quaternion.y;
            q.z[k] = r.quaternion.z;
            q.w[k] = r.quaternion.w;
        }
    }
    f32x8 rho = IsFinite8(rhoIn) ? rhoIn : one;
    rho = Max8(rho, Splat(1.0e-6f));
    f32x8 ax = fx / rho + Splat(s.flow.x), ay = fy / rho + Splat(s.flow.y);

    for (uint32_t t = 0; t < g.tchUsed; ++t) {
        const Touch& tc = g.touches[t];
        const f32x8 dx = x0x - Splat(tc.pos.x), dy = x0y - Splat(tc.pos.y);
        const f32x8 d2 = dx * dx + dy * dy;
        const i32x8 skip = (d2 >= Splat(tc.radSq)) | (d2 < Splat(1.0e-12f));
        bool any = false;
        for (int k = 0; k < kLanes; ++k) any |= skip[k] == 0;
        if (!any) continue;
        const f32x8 r = Sqrt8(d2);
        const f32x8 c = Splat(tc.accel) * (one - r * Splat(tc.radRev)) / r;
        ax = skip ? ax : ax + dx * c;
        ay = skip ? ay : ay + dy * c;
    }

    f32x8 dampX, dampY;
    ax += WallAccel8(x0x, v0x, s.box.x, s, dampX);
    ay += WallAccel8(x0y, v0y, s.box.y, s, dampY);

    // The layer along the walls has few neighbours and little viscosity; extra drag there
    // keeps it from ringing after the bulk has settled.
    const f32x8 depthX = Min8(Max8((Abs8(x0x) - Splat(s.box.x - WALL_SKIN)) * Splat(1.f / WALL_SKIN), zero), one);
    const f32x8 depthY = Min8(Max8((Abs8(x0y) - Splat(s.box.y - WALL_SKIN)) * Splat(1.f / WALL_SKIN), zero), one);
    const f32x8 skin = Max8(depthX, depthY);
    const f32x8 drag = Splat(g.dragFactor) / (one + Splat(WALL_DRAG) * skin * dt);
    f32x8 vx = (v0x + ax * dt) * drag, vy = (v0y + ay * dt) * drag;
    const f32x8 normalDrag = Splat(WALL_NORMAL_DRAG * s.dt);
    vx = vx / (one + normalDrag * depthX);
    vy = vy / (one + normalDrag * depthY);
    vx = vx / (one + dampX * dt);
    vy = vy / (one + dampY * dt);
    const f32x8 speed2 = vx * vx + vy * vy;
    const i32x8 fast = speed2 > Splat(MAX_SPEED * MAX_SPEED);
    const f32x8 cap = Splat(MAX_SPEED) / Sqrt8(speed2);
    vx = fast ? vx * cap : vx;
    vy = fast ? vy * cap : vy;
    f32x8 xx = x0x + vx * dt, xy = x0y + vy * dt;

    const i32x8 bad = ~(IsFinite8(xx) & IsFinite8(xy) & IsFinite8(vx) & IsFinite8(vy));
    xx = bad ? (IsFinite8(x0x) ? x0x : zero) : xx;
    xy = bad ? (IsFinite8(x0y) ? x0y : zero) : xy;
    vx = bad ? zero : vx;
    vy = bad ? zero : vy;
    // A particle pinned at the hard limit moves back inside by a hair that depends on its id, so
    // pinned particles never sit exactly on top of each other.
    const f32x8 pin = __builtin_convertvector(ids % 61u, f32x8) * Splat(2.0e-4f);
    const f32x8 limX = Splat(s.limit.x), limY = Splat(s.limit.y);
    i32x8 c = xx > limX;
    xx = c ? limX - pin : xx;
    vx = c ? Min8(vx, zero) : vx;
    c = xx < -limX;
    xx = c ? -limX + pin : xx;
    vx = c ? Max8(vx, zero) : vx;
    c = xy > limY;
    xy = c ? limY - pin : xy;
    vy = c ? Min8(vy, zero) : vy;
    c = xy < -limY;
    xy = c ? -limY + pin : xy;
    vy = c ? Max8(vy, zero) : vy;
    const f32x8 speed = Sqrt8(vx * vx + vy * vy);

    TexelTaps taps;
    f32x8 dens01;
    if constexpr (kColour) {
        q = Roll8(q, vx, vy, g.rollPerSpeed);
        const i32x8 last = i32x8{} + (CommonData::MAX_MAT_CNT - 1);
        matIdx = matIdx < i32x8{} ? i32x8{} : (last < matIdx ? last : matIdx);
        taps = MatcapTaps(*g.mats, *g.tex, q, matIdx);
        dens01 = Min8(rho * Splat(s.restRev), one);
    }
    const uint32_t lanes = std::min(end - i, uint32_t(kLanes));
    for (uint32_t k = 0; k < lanes; ++k) {
        PtclDataStruct& d = g.dst[i + k];
        const PtclDataStruct& r = g.src[i + k];
        if (&d != &r) std::memcpy(static_cast<void*>(&d), &r, sizeof d);
        d.pos = {xx[k], xy[k]};
        d.velocity = {vx[k], vy[k]};
        if constexpr (kColour) {
            d.quaternion = {q.x[k], q.y[k], q.z[k], q.w[k]};
            const f32x4 col = LaneColour(*g.mats, *g.tex, taps, int(k), matIdx[k], dens01[k]);
            __builtin_memcpy(&d.finalCol, &col, sizeof col);
        }
        if (i + k < g.soundCount) g.sound[i + k] = speed[k];
    }
}

LANE_LOOP void IntegrateRange(const IntegrateArgs& g, uint32_t begin, uint32_t end) {
    for (uint32_t i = begin; i < end; i += kLanes) IntegrateLanes<false>(g, i, end);
}
LANE_LOOP void IntegrateRangeWithColour(const IntegrateArgs& g, uint32_t begin, uint32_t end) {
    for (uint32_t i = begin; i < end; i += kLanes) IntegrateLanes<true>(g, i, end);
}

template <bool kColour>
void Integrate(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t, uint32_t) {
    const auto& p = ctx.Params<FluidParams>();
    const Step s = MakeStep(p);
    const auto* src = ctx.buffers[0].as<const PtclDataStruct>();
    const uint32_t n = std::min({uint32_t(std::max(p.ptclCnt, 0)), ctx.buffers[0].count, ctx.buffers[1].count,
                                 ctx.buffers[2].count, ctx.buffers[3].count});
    const uint32_t end = std::min(n, (gx + 1) * kGroup);
    const uint32_t begin = gx * kGroup;
    if (begin >= end) return;

    Touch touches[256];
    uint32_t tchUsed = 0;
    {
        // Only the records that reach this group's particles matter.
        pf::Vec2 lo(FAR_AWAY), hi(-FAR_AWAY);
        for (uint32_t i = begin; i < end; ++i) {
            lo = glm::min(lo, src[i].pos);
            hi = glm::max(hi, src[i].pos);
        }
        Touch all[256];
        const uint32_t cnt = LoadTouches(ctx, std::min(p.tchCnt, 256), all);
        for (uint32_t t = 0; t < cnt; ++t) {
            const Touch& tc = all[t];
            if (tc.pos.x + tc.rad >= lo.x && tc.pos.x - tc.rad <= hi.x && tc.pos.y + tc.rad >= lo.y &&
                tc.pos.y - tc.rad <= hi.y)
                touches[tchUsed++] = tc;
        }
    }
    Materials mats;
    if constexpr (kColour) LoadMaterials(p, mats);
    IntegrateArgs g;
    g.src = src;
    g.density = ctx.buffers[1].as<const float>();
    g.force = ctx.buffers[2].as<const pf::Vec2>();
    g.dst = ctx.buffers[3].as<PtclDataStruct>();
    g.sound = ctx.buffers[5].as<float>();
    g.soundCount = ctx.buffers[5].count;
    g.step = &s;
    g.touches = touches;
    g.tchUsed = tchUsed;
    g.dragFactor = 1.f / (1.f + s.drag * s.dt);
    g.rollPerSpeed = Finite(p.rotSpeed) * s.dt * ROLL_STEPS;
    g.mats = &mats;
    g.tex = ctx.textures[0];
    if constexpr (kColour)
        IntegrateRangeWithColour(g, begin, end);
    else
        IntegrateRange(g, begin, end);
}
}  // namespace

void RegisterFluidProgram() {
    using pf::BufferAccess;
    using pf::ParamType;
    constexpr uint32_t kMat = CommonData::MAX_MAT_CNT;
    pf::ProgramDesc d;
    d.name = FLUID_PROGRAM;
    d.paramBlockSize = sizeof(FluidParams);
    d.params = {
        {"_SimSpaceSzHalf", ParamType::Vector, offsetof(FluidParams, simSpaceSzHalf)},
        {"_SimAreaMaxHalf", ParamType::Vector, offsetof(FluidParams, simAreaMaxHalf)},
        {"_Gravity", ParamType::Vector, offsetof(FluidParams, gravity)},
        {"_GridStartPos", ParamType::Vector, offsetof(FluidParams, gridStartPos)},
        {"_MatcapTexShift", ParamType::VectorArray, offsetof(FluidParams, matcapTexShift), kMat},
        {"_ReflectionAdd", ParamType::VectorArray, offsetof(FluidParams, reflectionAdd), kMat},
        {"_ReflectionTint", ParamType::VectorArray, offsetof(FluidParams, reflectionTint), kMat},
        {"_DensityColor", ParamType::VectorArray, offsetof(FluidParams, densityColor), kMat},
        {"_PtclCnt", ParamType::Int, offsetof(FluidParams, ptclCnt)},
        {"_TimeDelta", ParamType::Float, offsetof(FluidParams, timeDelta)},
        {"_PtclEffectR", ParamType::Float, offsetof(FluidParams, ptclEffectR)},
        {"_PressureStiffness", ParamType::Float, offsetof(FluidParams, pressureStiffness)},
        {"_RestDensity", ParamType::Float, offsetof(FluidParams, restDensity)},
        {"_Viscosity", ParamType::Float, offsetof(FluidParams, viscosity)},
        {"_DensityCoef", ParamType::Float, offsetof(FluidParams, densityCoef)},
        {"_GradPressureCoef", ParamType::Float, offsetof(FluidParams, gradPressureCoef)},
        {"_LapViscosityCoef", ParamType::Float, offsetof(FluidParams, lapViscosityCoef)},
        {"_WallStiffness", ParamType::Float, offsetof(FluidParams, wallStiffness)},
        {"_RotSpeed", ParamType::Float, offsetof(FluidParams, rotSpeed)},
        {"_TchCnt", ParamType::Int, offsetof(FluidParams, tchCnt)},
        {"_GridDimX", ParamType::Int, offsetof(FluidParams, gridDimX)},
        {"_GridDimY", ParamType::Int, offsetof(FluidParams, gridDimY)},
        {"_CellRevW", ParamType::Float, offsetof(FluidParams, cellRevW)},
    };
    const uint32_t ptclStride = sizeof(PtclDataStruct);
    const pf::BufferSlotDesc integrateSlots[] = {
        {"_BufPtcl", ptclStride, BufferAccess::Read},
        {"_BufDensity", 4, BufferAccess::Read},
        {"_BufForce", 8, BufferAccess::Read},
        {"_BufPtclRW", ptclStride, BufferAccess::ReadWrite},
        {"_BufTch", sizeof(PtclTchDataStruct), BufferAccess::Read},
        {"_BufForCPU_RW", 4, BufferAccess::ReadWrite},
    };
    d.kernels = {
        {"DensityCS", {kGroup, 1, 1},
         {{"_BufAroundPtclRange", 24, BufferAccess::Read},
          {"_BufPtclRW", ptclStride, BufferAccess::ReadWrite},
          {"_BufDensityRW", 4, BufferAccess::ReadWrite},
          {"_BufPressureRW", 4, BufferAccess::ReadWrite}},
         {}, &Density},
        {"ForceCS", {kGroup, 1, 1},
         {{"_BufAroundPtclRange", 24, BufferAccess::Read},
          {"_BufPtcl", ptclStride, BufferAccess::Read},
          {"_BufDensity", 4, BufferAccess::Read},
          {"_BufPressure", 4, BufferAccess::Read},
          {"_BufForceRW", 8, BufferAccess::ReadWrite}},
         {}, &Force},
        {"IntegrateCS", {kGroup, 1, 1}, {std::begin(integrateSlots), std::end(integrateSlots)}, {}, &Integrate<false>},
        {"IntegrateWithColorCS", {kGroup, 1, 1}, {std::begin(integrateSlots), std::end(integrateSlots)},
         {{"_MatcapTex"}}, &Integrate<true>},
    };
    pf::ComputeDevice::RegisterProgram(std::move(d));
}

}  // namespace shaders
