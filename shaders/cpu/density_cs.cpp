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

// The positions of particles [first, first + count) to x[0 ...], y[0 ...]: four records a pass,
// each position moved whole (the records are 72 bytes apart, so the moves, not the arithmetic,
// are the cost).
void CopyPositions(const PtclDataStruct* __restrict ptcl, uint32_t first, uint32_t count, float* __restrict x,
                   float* __restrict y) {
    const PtclDataStruct* const p = ptcl + first;
    typedef double f64x2 __attribute__((vector_size(16)));
    auto pos = [&](uint32_t j) {  // the two floats of a position as one 8-byte lane
        double v;
        __builtin_memcpy(&v, &p[j].pos, sizeof v);
        return v;
    };
    uint32_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const f32x4 lo = f32x4(f64x2{pos(k), pos(k + 1)}), hi = f32x4(f64x2{pos(k + 2), pos(k + 3)});
        Store(x + k, __builtin_shufflevector(lo, hi, 0, 2, 4, 6));
        Store(y + k, __builtin_shufflevector(lo, hi, 1, 3, 5, 7));
    }
    for (; k < count; ++k) {
        x[k] = p[k].pos.x;
        y[k] = p[k].pos.y;
    }
}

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

// The chunks of a particle's three row ranges, in the order its sum takes them: particles of
// one cell share them, so they are laid out once per run and a pass loops over one sequence
// (one exit a pass instead of one a row).
struct Chunk {
    int32_t c, live;  // slots [c, c + 8), of which the first `live` are in the range
};
constexpr uint32_t kMaxChunks = kBand / kLanes + 3;

uint32_t ChunksOf(const Ranges& rg, Chunk* out) {
    uint32_t k = 0;
    for (int r = 0; r < 3; ++r) {
        const int32_t end = int32_t(rg.end[r]);
        int32_t c = int32_t(rg.first[r]);
        for (; c + kLanes <= end; c += kLanes) out[k++] = {c, kLanes};
        if (c < end) out[k++] = {c, end - c};
    }
    return k;
}

// Or-ed into the x of a chunk, kDead[live] makes the lanes past the range NaN: every distance
// to them is NaN, which fails each test a lane must pass, whatever the particle's own position.
// That is the range mask, once a chunk instead of once a particle.
struct DeadLanes {
    alignas(32) int32_t bits[kLanes + 1][kLanes];
    constexpr DeadLanes() : bits{} {
        for (int live = 0; live <= kLanes; ++live)
            for (int l = live; l < kLanes; ++l) bits[live][l] = 0x7fc00000;
    }
};
constexpr DeadLanes kDead{};

// sums[p] = Sum8(acc[p]) for P <= 4 vectors at once: lane k of each becomes lane p of one
// vector, and the eight are added in lane order, as Sum8 adds them.
template <int P>
LANES_INLINE void Sum8Each(const f32x8* acc, float* sums) {
    static_assert(P >= 1 && P <= 4);
    const f32x8 zero = {};
    const f32x8 a = acc[0], b = P > 1 ? acc[1] : zero, c = P > 2 ? acc[2] : zero, d = P > 3 ? acc[3] : zero;
    // Lanes (0, 1 | 4, 5) and (2, 3 | 6, 7) of two vectors, paired; then of all four.
    const f32x8 ab0 = __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13);
    const f32x8 ab1 = __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15);
    const f32x8 cd0 = __builtin_shufflevector(c, d, 0, 8, 1, 9, 4, 12, 5, 13);
    const f32x8 cd1 = __builtin_shufflevector(c, d, 2, 10, 3, 11, 6, 14, 7, 15);
    const f32x8 t[4] = {__builtin_shufflevector(ab0, cd0, 0, 1, 8, 9, 4, 5, 12, 13),     // lanes 0 | 4
                        __builtin_shufflevector(ab0, cd0, 2, 3, 10, 11, 6, 7, 14, 15),   // lanes 1 | 5
                        __builtin_shufflevector(ab1, cd1, 0, 1, 8, 9, 4, 5, 12, 13),     // lanes 2 | 6
                        __builtin_shufflevector(ab1, cd1, 2, 3, 10, 11, 6, 7, 14, 15)};  // lanes 3 | 7
    f32x4 sum = {};
    for (int k = 0; k < 4; ++k) sum += __builtin_shufflevector(t[k], t[k], 0, 1, 2, 3);
    for (int k = 0; k < 4; ++k) sum += __builtin_shufflevector(t[k], t[k], 4, 5, 6, 7);
    for (int p = 0; p < P; ++p) sums[p] = sum[p];
}

// DensitySum for P particles of one cell that also writes each one's list (fluid_pairs.h),
// `stride` entries apart, as it tests them: each density's bits are DensitySum's, each list
// is NeighbourLanes' entries.
template <int P, class Append>
LANES_INLINE void DensityPassBody(float* __restrict sums, uint16_t* __restrict lists, uint32_t stride,
                                  uint32_t* __restrict counts, const float* __restrict xy,
                                  const DensityArrays& __restrict a, const Chunk* __restrict chunks,
                                  uint32_t chunkCount, float h2) {
    const f32x8 hh = Splat(h2), zero = {}, eps = Splat(kOverlapEps);
    f32x8 x[P], y[P], acc[P];
    uint16_t* out[P];
    for (int p = 0; p < P; ++p) {
        x[p] = Splat(xy[2 * p]);
        y[p] = Splat(xy[2 * p + 1]);
        acc[p] = zero;
        out[p] = lists + p * stride;
    }
    for (uint32_t k = 0; k < chunkCount; ++k) {
        const int32_t c = chunks[k].c;
        i32x8 dead;
        __builtin_memcpy(&dead, kDead.bits[chunks[k].live], sizeof dead);
        const f32x8 X = f32x8(i32x8(Load(a.x + c)) | dead), Y = Load(a.y + c);
        for (int p = 0; p < P; ++p) {
            // The distance from the candidate: the same square as from the particle, and it
            // lets the particle's coordinates stay in memory when P is large.
            const f32x8 dx = X - x[p], dy = Y - y[p];
            const f32x8 r2 = dx * dx + dy * dy;
            const f32x8 w = hh - r2;
            const auto in = w > zero;
            acc[p] += in ? w * w * w : zero;
            out[p] += Append::Run(out[p], in & (r2 > eps), c);
        }
    }
    Sum8Each<P>(acc, sums);
    for (int p = 0; p < P; ++p) {
        counts[p] = uint32_t(out[p] - (lists + p * stride));
    }
}

// At most this many particles share a pass: their sums stay in registers (six measured no faster).
constexpr int kPassMost = 4;
using DensityPassFn = void (*)(float*, uint16_t*, uint32_t, uint32_t*, const float*, const DensityArrays&,
                               const Chunk*, uint32_t, float);

// flatten: the AVX2 lane append may only be inlined into the AVX2 form.
template <int P>
__attribute__((flatten)) void DensityPassBase(float* sums, uint16_t* lists, uint32_t stride, uint32_t* counts,
                                              const float* xy, const DensityArrays& a, const Chunk* chunks,
                                              uint32_t chunkCount, float h2) {
    DensityPassBody<P, AppendLanesBase>(sums, lists, stride, counts, xy, a, chunks, chunkCount, h2);
}
template <int P>
SIMD_V3 __attribute__((flatten)) void DensityPassV3(float* sums, uint16_t* lists, uint32_t stride,
                                                    uint32_t* counts, const float* xy, const DensityArrays& a,
                                                    const Chunk* chunks, uint32_t chunkCount, float h2) {
    DensityPassBody<P, AppendLanesV3>(sums, lists, stride, counts, xy, a, chunks, chunkCount, h2);
}
constexpr DensityPassFn kPassesBase[kPassMost] = {&DensityPassBase<1>, &DensityPassBase<2>,
                                                  &DensityPassBase<3>, &DensityPassBase<4>};
constexpr DensityPassFn kPassesV3[kPassMost] = {&DensityPassV3<1>, &DensityPassV3<2>, &DensityPassV3<3>,
                                                &DensityPassV3<4>};
const DensityPassFn* DensityPasses() {  // [P - 1]: the pass for P particles
    return UsesV3Simd() ? kPassesV3 : kPassesBase;
}

SIMD_FORMS(float, DensitySum, (float xi, float yi, const DensityArrays& a, const Ranges& rg, float h2),
           (xi, yi, a, rg, h2))

// Density and pressure from the sums of a group's particles: the equation of state of
// fluid_kernels.h, eight particles a pass. sums, rho and prs hold count rounded up to eight.
LANES_INLINE void DensityOfBody(const float* __restrict sums, uint32_t count, const Step& s,
                                float* __restrict rho, float* __restrict prs) {
    const f32x8 zero = {}, self = Splat(s.h2 * s.h2 * s.h2), least = Splat(1.0e-6f), most = Splat(1.0e9f);
    const f32x8 coef = Splat(s.densityCoef), restRev = Splat(s.restRev), k = Splat(s.pressureK),
                one = Splat(1.f);
    const i32x8 expBits = i32x8{} + 0x7f800000;
    for (uint32_t i = 0; i < count; i += kLanes) {
        f32x8 sum = Load(sums + i);
        sum = sum > zero ? sum : self;  // at least itself, even if the grid missed it
        f32x8 r = coef * sum;
        r = r < least ? least : r;
        const f32x8 q = r * restRev, q2 = q * q;
        f32x8 p = k * r * (one + q2 * q2);
        p = most < p ? most : p;
        const auto finite = (i32x8(p) & expBits) != expBits;
        Store(rho + i, r);
        Store(prs + i, finite ? p : zero);
    }
}
SIMD_FORMS(void, DensityOf, (const float* sums, uint32_t count, const Step& s, float* rho, float* prs),
           (sums, count, s, rho, prs))

// The band path: sums every particle of the group, writes its list and stamps the lists with
// what they were built from.
void DensityLists(PairList& pl, float* sums, uint32_t begin, uint32_t end, uint32_t n, const Step& s,
                  const Neighbourhood* nbs, const int32_t* rows, const uint32_t* runFirst, uint32_t runs,
                  const Band& band, const DensityArrays& arr, const float* ownXY) {
    const DensityPassFn* const passes = DensityPasses();
    const uint32_t count = end - begin, blocks = (count + kLanes - 1) / kLanes;
    uint32_t need = 0;
    for (uint32_t k0 = 0; k0 < count; k0 += kLanes)
        need += BlockRoom(BlockStride(nbs, k0, std::min<uint32_t>(kLanes, count - k0)));
    uint16_t* const slots = pl.Reserve(need);
    uint16_t* const scratch = BlockScratch();
    Chunk chunks[kMaxChunks];
    uint32_t chunkCount = 0, run = 0, runEnd = 0;  // the run whose chunks these are ends at runEnd
    uint32_t at = 0;
    for (uint32_t b = 0; b < blocks; ++b) {
        const uint32_t k0 = b * kLanes, lanes = std::min<uint32_t>(kLanes, count - k0);
        const uint32_t stride = BlockStride(nbs, k0, lanes);
        uint32_t counts[kLanes] = {};
        for (uint32_t l = 0; l < lanes;) {
            const uint32_t k = k0 + l;
            if (k >= runEnd) {
                while (run + 1 < runs && runFirst[run + 1] <= k) ++run;
                runEnd = run + 1 < runs ? runFirst[run + 1] : count;
                chunkCount = ChunksOf(RangesIn(nbs[k], band, rows[k]), chunks);
            }
            const uint32_t p = std::min({uint32_t(kPassMost), runEnd - k, lanes - l});
            passes[p - 1](sums + k, scratch + l * stride, stride, counts + l, ownXY + 2 * k, arr, chunks,
                          chunkCount, s.h2);
            l += p;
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
    const uint32_t count = end - begin;
    float ownXY[2 * kGroup];  // while Neighbourhoods' reads of the records are fresh
    OwnPositions(ptcl, begin, end, ownXY);

    DensityArrays arr;
    auto put = [&](uint32_t j, uint32_t slot) {
        arr.x[slot] = ptcl[j].pos.x;
        arr.y[slot] = ptcl[j].pos.y;
    };
    auto pad = [&](uint32_t m) {
        for (uint32_t k = m; k < m + kLanes; ++k) arr.x[k] = arr.y[k] = FAR_AWAY;
    };
    float sums[kGroup];
    std::fill(sums + count, sums + kGroup, 0.f);
    PairList* const pl = band.ok ? PairListOf(gx) : nullptr;
    if (pl) pl->valid = false;
    if (!band.ok) {  // crowded: each particle streams its neighbourhood, no lists
        for (uint32_t k = 0; k < count; ++k) {
            const Neighbourhood& nb = nbs[k];
            sums[k] = 0.f;
            for (uint32_t skip = 0; skip < nb.total; skip += kBand) {
                const uint32_t m = ForChunk(nb, skip, put);
                pad(m);
                sums[k] +=
                    densitySum(ownXY[2 * k], ownXY[2 * k + 1], arr, Ranges{{0, 0, 0}, {m, 0, 0}}, s.h2);
            }
        }
    } else {
        CopyBand(band, [&](uint32_t first, uint32_t at, uint32_t cnt) {
            CopyPositions(ptcl, first, cnt, arr.x + at, arr.y + at);
        });
        pad(band.size);
        if (pl) {
            DensityLists(*pl, sums, begin, end, n, s, nbs, rows, runFirst, runs, band, arr, ownXY);
        } else {
            for (uint32_t k = 0; k < count; ++k)
                sums[k] =
                    densitySum(ownXY[2 * k], ownXY[2 * k + 1], arr, RangesIn(nbs[k], band, rows[k]), s.h2);
        }
    }
    float rho[kGroup], prs[kGroup];
    DensityOf()(sums, count, s, rho, prs);
    std::memcpy(density + begin, rho, count * sizeof *rho);
    std::memcpy(pressure + begin, prs, count * sizeof *prs);
    for (uint32_t k = 0; k < count; ++k) ptcl[begin + k].preDensity = rho[k];
}

}  // namespace shaders::fluid_kernels
