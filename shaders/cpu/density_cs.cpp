// DensityCS: _BufAroundPtclRange (R), _BufPtclRW (RW), _BufDensityRW (RW), _BufPressureRW (RW)
#include "shaders/cpu/fluid_band.h"
#include "shaders/cpu/fluid_kernels.h"
#include "shaders/cpu/fluid_lanes.h"

#include <algorithm>
#include <cstring>

namespace shaders::fluid_kernels {

namespace {

struct DensityArrays {
    float x[kBand + kLanes];
    float y[kBand + kLanes];
};

// Lanes at or past a range's end are masked, so a chunk may run over into the next range.
LANES_INLINE float DensitySumBody(float xi, float yi, const DensityArrays& __restrict a, const Ranges& rg,
                                  float h2) {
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
LANES_INLINE void DensitySumPairBody(float* out, const float* xy, const DensityArrays& __restrict a,
                                     const Ranges& rg, float h2) {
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

SIMD_FORMS(float, DensitySum, (float xi, float yi, const DensityArrays& a, const Ranges& rg, float h2),
           (xi, yi, a, rg, h2))
SIMD_FORMS(void, DensitySumPair,
           (float* out, const float* xy, const DensityArrays& a, const Ranges& rg, float h2),
           (out, xy, a, rg, h2))

}  // namespace

void Density(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t, uint32_t) {
    const auto& p = ctx.Params<FluidParams>();
    const Step s = MakeStep(p);
    auto* ptcl = ctx.buffers[1].as<PtclDataStruct>();
    auto* density = ctx.buffers[2].as<float>();
    auto* pressure = ctx.buffers[3].as<float>();
    const uint32_t n = std::min(
        {uint32_t(std::max(p.ptclCnt, 0)), ctx.buffers[1].count, ctx.buffers[2].count, ctx.buffers[3].count});
    const uint32_t begin = gx * kGroup, end = std::min(n, begin + kGroup);
    if (begin >= end) return;
    auto* const densitySum = DensitySum();
    auto* const densitySumPair = DensitySumPair();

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
            densitySumPair(sums, xy, arr, RangesIn(nb, band, rows[i - begin]), s.h2);
            store(i, sums[0]);
            store(i + 1, sums[1]);
            ++i;
            continue;
        }
        float sum = 0.f;
        if (band.ok) {
            sum = densitySum(pos.x, pos.y, arr, RangesIn(nb, band, rows[i - begin]), s.h2);
        } else {
            for (uint32_t skip = 0; skip < nb.total; skip += kBand) {
                const uint32_t m = ForChunk(nb, skip, put);
                pad(m);
                sum += densitySum(pos.x, pos.y, arr, Ranges{{0, 0, 0}, {m, 0, 0}}, s.h2);
            }
        }
        store(i, sum);
    }
}

}  // namespace shaders::fluid_kernels
