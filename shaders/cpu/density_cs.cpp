// DensityCS: _BufAroundPtclRange (R), _BufPtclRW (RW), _BufDensityRW (RW), _BufPressureRW (RW)
#include "shaders/cpu/fluid_band.h"
#include "shaders/cpu/fluid_kernels.h"
#include "shaders/cpu/fluid_lanes.h"
#include "shaders/cpu/fluid_pairs.h"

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

// DensitySum that also writes the list of i's neighbours (fluid_pairs.h) as it tests them: the
// density's bits are DensitySum's.
template <class Append>
LANES_INLINE float DensityListBody(uint16_t* __restrict list, uint32_t& count, float xi, float yi,
                                   const DensityArrays& __restrict a, const Ranges& rg, float h2) {
    const f32x8 x = Splat(xi), y = Splat(yi), hh = Splat(h2), zero = {};
    f32x8 acc = {};
    uint32_t m = 0;
    for (int r = 0; r < 3; ++r) {
        const int32_t end = int32_t(rg.end[r]);
        for (int32_t c = int32_t(rg.first[r]); c < end; c += kLanes) {
            const f32x8 dx = x - Load(a.x + c), dy = y - Load(a.y + c);
            const f32x8 r2 = dx * dx + dy * dy;
            const f32x8 w = hh - r2;
            acc += (((kIota + c) < end) & (w > zero)) ? w * w * w : zero;
            m += Append::Run(list + m, NeighbourLanes(r2, w, c, end), c);
        }
    }
    count = m;
    return Sum8(acc);
}

// The pair form of DensityListBody; the second particle's list goes to list1.
template <class Append>
LANES_INLINE void DensityListPairBody(float* out, uint16_t* __restrict list0, uint16_t* __restrict list1,
                                      uint32_t* count, const float* xy, const DensityArrays& __restrict a,
                                      const Ranges& rg, float h2) {
    const f32x8 x0 = Splat(xy[0]), y0 = Splat(xy[1]), x1 = Splat(xy[2]), y1 = Splat(xy[3]);
    const f32x8 hh = Splat(h2), zero = {};
    f32x8 acc0 = {}, acc1 = {};
    uint32_t m0 = 0, m1 = 0;
    for (int r = 0; r < 3; ++r) {
        const int32_t end = int32_t(rg.end[r]);
        for (int32_t c = int32_t(rg.first[r]); c < end; c += kLanes) {
            const f32x8 X = Load(a.x + c), Y = Load(a.y + c);
            const auto live = (kIota + c) < end;
            const f32x8 dx0 = x0 - X, dy0 = y0 - Y, dx1 = x1 - X, dy1 = y1 - Y;
            const f32x8 r20 = dx0 * dx0 + dy0 * dy0, r21 = dx1 * dx1 + dy1 * dy1;
            const f32x8 w0 = hh - r20, w1 = hh - r21;
            acc0 += (live & (w0 > zero)) ? w0 * w0 * w0 : zero;
            acc1 += (live & (w1 > zero)) ? w1 * w1 * w1 : zero;
            m0 += Append::Run(list0 + m0, NeighbourLanes(r20, w0, c, end), c);
            m1 += Append::Run(list1 + m1, NeighbourLanes(r21, w1, c, end), c);
        }
    }
    out[0] = Sum8(acc0);
    out[1] = Sum8(acc1);
    count[0] = m0;
    count[1] = m1;
}

using DensityListFn = float (*)(uint16_t*, uint32_t&, float, float, const DensityArrays&, const Ranges&,
                                float);
using DensityListPairFn = void (*)(float*, uint16_t*, uint16_t*, uint32_t*, const float*,
                                   const DensityArrays&, const Ranges&, float);

// flatten: the AVX2 lane append may only be inlined into the AVX2 form.
__attribute__((flatten)) float DensityListBase(uint16_t* list, uint32_t& count, float xi, float yi,
                                               const DensityArrays& a, const Ranges& rg, float h2) {
    return DensityListBody<AppendLanesBase>(list, count, xi, yi, a, rg, h2);
}
SIMD_V3 __attribute__((flatten)) float DensityListV3(uint16_t* list, uint32_t& count, float xi, float yi,
                                                     const DensityArrays& a, const Ranges& rg, float h2) {
    return DensityListBody<AppendLanesV3>(list, count, xi, yi, a, rg, h2);
}
__attribute__((flatten)) void DensityListPairBase(float* out, uint16_t* list0, uint16_t* list1,
                                                  uint32_t* count, const float* xy, const DensityArrays& a,
                                                  const Ranges& rg, float h2) {
    DensityListPairBody<AppendLanesBase>(out, list0, list1, count, xy, a, rg, h2);
}
SIMD_V3 __attribute__((flatten)) void DensityListPairV3(float* out, uint16_t* list0, uint16_t* list1,
                                                        uint32_t* count, const float* xy,
                                                        const DensityArrays& a, const Ranges& rg, float h2) {
    DensityListPairBody<AppendLanesV3>(out, list0, list1, count, xy, a, rg, h2);
}
DensityListFn DensityList() {
    return UsesV3Simd() ? &DensityListV3 : &DensityListBase;
}
DensityListPairFn DensityListPair() {
    return UsesV3Simd() ? &DensityListPairV3 : &DensityListPairBase;
}

SIMD_FORMS(float, DensitySum, (float xi, float yi, const DensityArrays& a, const Ranges& rg, float h2),
           (xi, yi, a, rg, h2))

// The band path: sums every particle of the group, writes its list and stamps the lists with
// what they were built from.
template <class Store>
void DensityLists(PairList& pl, const PtclDataStruct* ptcl, uint32_t begin, uint32_t end, uint32_t n,
                  const Step& s, const Neighbourhood* nbs, const int32_t* rows, const uint32_t* runFirst,
                  uint32_t runs, const Band& band, const DensityArrays& arr, Store&& store) {
    auto* const densityList = DensityList();
    auto* const densityListPair = DensityListPair();
    const uint32_t count = end - begin, blocks = (count + kLanes - 1) / kLanes;
    uint32_t need = 0;
    for (uint32_t k0 = 0; k0 < count; k0 += kLanes)
        need += BlockRoom(BlockStride(nbs, k0, std::min<uint32_t>(kLanes, count - k0)));
    uint16_t* const slots = pl.Reserve(need);
    uint16_t* const scratch = BlockScratch();
    float ownXY[2 * kGroup];
    for (uint32_t k = 0; k < count; ++k) {
        ownXY[2 * k] = ptcl[begin + k].pos.x;
        ownXY[2 * k + 1] = ptcl[begin + k].pos.y;
    }
    uint32_t at = 0;
    for (uint32_t b = 0; b < blocks; ++b) {
        const uint32_t k0 = b * kLanes, lanes = std::min<uint32_t>(kLanes, count - k0);
        const uint32_t stride = BlockStride(nbs, k0, lanes);
        uint32_t counts[kLanes] = {};
        for (uint32_t l = 0; l < lanes; ++l) {
            const uint32_t k = k0 + l;
            const Ranges rg = RangesIn(nbs[k], band, rows[k]);
            if (l + 1 < lanes && rows[k] == rows[k + 1] &&
                std::memcmp(&nbs[k].rows, &nbs[k + 1].rows, sizeof nbs[k].rows) == 0) {
                float sums[2];
                densityListPair(sums, scratch + l * stride, scratch + (l + 1) * stride, counts + l,
                                ownXY + 2 * k, arr, rg, s.h2);
                store(begin + k, sums[0]);
                store(begin + k + 1, sums[1]);
                ++l;
                continue;
            }
            store(begin + k, densityList(scratch + l * stride, counts[l], ownXY[2 * k], ownXY[2 * k + 1], arr,
                                         rg, s.h2));
        }
        pl.at[b] = at;
        pl.len[b] = FinishBlock(scratch, stride, counts, lanes, uint16_t(band.size), slots + at);
        at += kLanes * pl.len[b];  // the next block overwrites the rest of the last tile
    }
    StampPairList(pl, {s, begin, end, n, band, nbs, runFirst, runs, arr.x, arr.y, ownXY});
}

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
    auto store = [&](uint32_t i, float sum) {
        if (!(sum > 0.f)) sum = s.h2 * s.h2 * s.h2;  // at least itself, even if the grid missed it
        const float rho = std::max(s.densityCoef * sum, 1.0e-6f);
        const float q = rho * s.restRev, q2 = q * q;
        const float prs = std::min(s.pressureK * rho * (1.f + q2 * q2), 1.0e9f);
        density[i] = rho;
        pressure[i] = std::isfinite(prs) ? prs : 0.f;
        ptcl[i].preDensity = rho;
    };
    PairList* const pl = band.ok ? PairListOf(gx) : nullptr;
    if (pl) pl->valid = false;
    if (!band.ok) {  // crowded: each particle streams its neighbourhood, no lists
        for (uint32_t i = begin; i < end; ++i) {
            const Neighbourhood& nb = nbs[i - begin];
            float sum = 0.f;
            for (uint32_t skip = 0; skip < nb.total; skip += kBand) {
                const uint32_t m = ForChunk(nb, skip, put);
                pad(m);
                sum += densitySum(ptcl[i].pos.x, ptcl[i].pos.y, arr, Ranges{{0, 0, 0}, {m, 0, 0}}, s.h2);
            }
            store(i, sum);
        }
        return;
    }
    CopyBand(band, put);
    pad(band.size);
    if (!pl) {
        for (uint32_t i = begin; i < end; ++i)
            store(i, densitySum(ptcl[i].pos.x, ptcl[i].pos.y, arr,
                                RangesIn(nbs[i - begin], band, rows[i - begin]), s.h2));
        return;
    }
    DensityLists(*pl, ptcl, begin, end, n, s, nbs, rows, runFirst, runs, band, arr, store);
}

}  // namespace shaders::fluid_kernels
