// ForceCS: _BufAroundPtclRange (R), _BufPtcl (R), _BufDensity (R), _BufPressure (R), _BufForceRW (RW)
#include "shaders/cpu/fluid_band.h"
#include "shaders/cpu/fluid_kernels.h"
#include "shaders/cpu/fluid_lanes.h"
#include "shaders/cpu/fluid_pairs.h"
#include "shaders/cpu/force_lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace shaders::fluid_kernels {

namespace {

// Lane l adds the terms of the neighbours lists[8k + l] to its sums one by one, in list order:
// every particle's sum is the same whatever block or path it is summed in. The entries are within h and not
// on top of the particle, or padding that adds exactly zero, so no lane needs a mask.
LANES_INLINE void ForceBlockGenericBody(ForceSums& __restrict out, const ForceLanes& __restrict me,
                                        const ForceRecord* __restrict rec, const uint16_t* __restrict lists,
                                        uint32_t len, float h) {
    const f32x8 xi = Load(me.x), yi = Load(me.y), vxi = Load(me.vx), vyi = Load(me.vy), pi = Load(me.prs);
    const f32x8 hv = Splat(h);
    f32x8 px = Load(out.px), py = Load(out.py), vx = Load(out.vx), vy = Load(out.vy), ws = Load(out.w);
    for (uint32_t k = 0; k < len; ++k) {
        f32x8 X, Y, VX, VY, PP, RR;
        for (int l = 0; l < kLanes; ++l) {
            const ForceRecord& q = rec[lists[kLanes * k + uint32_t(l)]];
            X[l] = q.x;
            Y[l] = q.y;
            VX[l] = q.vx;
            VY[l] = q.vy;
            PP[l] = q.prsPerRho;
            RR[l] = q.rhoRev;
        }
        const f32x8 dx = xi - X, dy = yi - Y;
        const f32x8 dist = Sqrt8(dx * dx + dy * dy);
        const f32x8 hr = hv - dist;
        const f32x8 prs = (pi * RR + PP) * hr * hr / dist;
        px += prs * dx;
        py += prs * dy;
        const f32x8 vw = RR * hr;
        vx += (VX - vxi) * vw;
        vy += (VY - vyi) * vw;
        ws += vw;
    }
    Store(out.px, px);
    Store(out.py, py);
    Store(out.vx, vx);
    Store(out.vy, vy);
    Store(out.w, ws);
}

void ForceBlockGeneric(ForceSums& out, const ForceLanes& me, const ForceRecord* rec, const uint16_t* lists,
                       uint32_t len, float h) {
    ForceBlockGenericBody(out, me, rec, lists, len, h);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// The same sums with AVX2 and FMA: 1/r from the hardware reciprocal square root refined by one
// Newton step (relative error about 1e-7) instead of a square root and a division, which share
// one slow unit. The estimate is exact to the CPU model, so a machine always gets the same bits.
__attribute__((target("arch=x86-64-v3"))) void ForceBlockAvx2(ForceSums& __restrict out,
                                                              const ForceLanes& __restrict me,
                                                              const ForceRecord* __restrict rec,
                                                              const uint16_t* __restrict lists, uint32_t len,
                                                              float h) {
    alignas(32) const float consts[3][kLanes] = {{h, h, h, h, h, h, h, h},
                                                 {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
                                                 {1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f}};
    __m256 px = _mm256_load_ps(out.px), py = _mm256_load_ps(out.py), vx = _mm256_load_ps(out.vx),
           vy = _mm256_load_ps(out.vy), ws = _mm256_load_ps(out.w);
    const uint16_t* const endList = lists + kLanes * len;
    for (const uint16_t* l0 = lists; l0 != endList; l0 += kLanes) {
        // The lists stream in from memory (the density pass wrote them, mostly out of cache by
        // now): ask for them half a kilobyte ahead. Past a list's end this reads the next block's.
        _mm_prefetch(reinterpret_cast<const char*>(l0) + 512, _MM_HINT_T0);
        // The particles' own values and the constants are read from memory in every pass
        // (operands of the arithmetic, not registers), which leaves the registers to the sums and
        // the transpose: a sum kept in memory would put a store and a load into its chain.
        const ForceLanes* mine = &me;
        const float(*c)[kLanes] = consts;
        asm("" : "+r"(mine), "+r"(c));
        const float* q[kLanes] = {&rec[l0[0]].x, &rec[l0[1]].x, &rec[l0[2]].x, &rec[l0[3]].x,
                                  &rec[l0[4]].x, &rec[l0[5]].x, &rec[l0[6]].x, &rec[l0[7]].x};
        // Lanes k and k + 4 share a register: x, y, vx, vy of records 0..3 and 4..7, then fields
        // to lanes; the same again for p/rho, 1/rho. The halves are put together as they are
        // loaded (an insert from memory runs on more pipes than a cross-lane permute).
        __m256 a[4], b[4];
        for (int j = 0; j < 4; ++j) {
            a[j] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(q[j])), _mm_load_ps(q[j + 4]), 1);
            b[j] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(q[j] + 4)),
                                        _mm_load_ps(q[j + 4] + 4), 1);
        }
        const __m256 lo01 = _mm256_unpacklo_ps(a[0], a[1]), hi01 = _mm256_unpackhi_ps(a[0], a[1]);
        const __m256 lo23 = _mm256_unpacklo_ps(a[2], a[3]), hi23 = _mm256_unpackhi_ps(a[2], a[3]);
        const __m256 X = _mm256_shuffle_ps(lo01, lo23, 0x44), Y = _mm256_shuffle_ps(lo01, lo23, 0xEE);
        const __m256 VX = _mm256_shuffle_ps(hi01, hi23, 0x44), VY = _mm256_shuffle_ps(hi01, hi23, 0xEE);
        const __m256 plo01 = _mm256_unpacklo_ps(b[0], b[1]), plo23 = _mm256_unpacklo_ps(b[2], b[3]);
        const __m256 PP = _mm256_shuffle_ps(plo01, plo23, 0x44), RR = _mm256_shuffle_ps(plo01, plo23, 0xEE);

        const __m256 dx = _mm256_sub_ps(_mm256_load_ps(mine->x), X);
        const __m256 dy = _mm256_sub_ps(_mm256_load_ps(mine->y), Y);
        const __m256 r2 = _mm256_fmadd_ps(dx, dx, _mm256_mul_ps(dy, dy));  // > 0: the lists hold no overlaps
        // 1/r and r from the estimate y refined once, t = 1.5 - 0.5 (r^2 y) y: 1/r = y t and
        // r = (r^2 y) t side by side, and (h - r)^2 / r as (h - r) times (h - r)/r, so that each
        // step waits on as few before it as it can (the loop is bound by this chain).
        const __m256 y = _mm256_rsqrt_ps(r2);
        const __m256 r2y = _mm256_mul_ps(r2, y);
        const __m256 t = _mm256_fnmadd_ps(r2y, _mm256_mul_ps(_mm256_load_ps(c[1]), y), _mm256_load_ps(c[2]));
        const __m256 inv = _mm256_mul_ps(y, t);
        const __m256 hr = _mm256_sub_ps(_mm256_load_ps(c[0]), _mm256_mul_ps(r2y, t));
        const __m256 prs = _mm256_mul_ps(
            _mm256_mul_ps(_mm256_fmadd_ps(_mm256_load_ps(mine->prs), RR, PP), hr), _mm256_mul_ps(hr, inv));
        px = _mm256_fmadd_ps(prs, dx, px);
        py = _mm256_fmadd_ps(prs, dy, py);
        const __m256 vw = _mm256_mul_ps(RR, hr);
        vx = _mm256_fmadd_ps(_mm256_sub_ps(VX, _mm256_load_ps(mine->vx)), vw, vx);
        vy = _mm256_fmadd_ps(_mm256_sub_ps(VY, _mm256_load_ps(mine->vy)), vw, vy);
        ws = _mm256_add_ps(ws, vw);
    }
    _mm256_store_ps(out.px, px);
    _mm256_store_ps(out.py, py);
    _mm256_store_ps(out.vx, vx);
    _mm256_store_ps(out.vy, vy);
    _mm256_store_ps(out.w, ws);
}
#endif

// The AVX2 form of the force sums is written with intrinsics (a hardware reciprocal square
// root refined by one Newton step, fused multiply-adds), so it differs from the baseline form in
// the last bits; each form is the same on every thread count.
using ForceBlockFn = void (*)(ForceSums&, const ForceLanes&, const ForceRecord*, const uint16_t*, uint32_t,
                              float);

ForceBlockFn PickForceBlock() {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    if (UsesV3Simd()) return &ForceBlockAvx2;
#endif
    return &ForceBlockGeneric;
}

// The table depends on h alone, and h hardly ever changes: each worker keeps the last one.
const WallPush& WallPushFor(float h) {
    thread_local WallPush cached(0.6f);
    if (!(cached.h == h)) cached = WallPush(h);
    return cached;
}

SIMD_FORMS(void, PutRecords,
           (ForceArrays & arr, const BandSources& src, uint32_t j0, uint32_t at, uint32_t count),
           (arr, src, j0, at, count))

SIMD_FORMS(void, BlockForces,
           (float* out, const ForceSums& acc, const ForceLanes& me, const ForceScales& k,
            const WallPush& wall),
           (out, acc, me, k, wall))

}  // namespace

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
    const ForceScales scales = {-0.5f * s.gradCoef, viscCoef, s.dt * viscCoef, s.h, s.box};
    const WallPush& wallPush = WallPushFor(s.h);
    const ForceBlockFn forceBlock = PickForceBlock();
    const auto blockForces = BlockForces();
    const BuildPairListFn buildList = BuildPairList();

    ForceArrays arr;
    const BandSources src = {ptcl, density, pressure};
    const auto putRecords = PutRecords();
    auto put = [&](uint32_t j, uint32_t slot) { PutRecord(arr, src, j, slot); };
    auto copy = [&](uint32_t first, uint32_t at, uint32_t count) { putRecords(arr, src, first, at, count); };
    auto pad = [&](uint32_t m) {
        for (uint32_t k = m; k < m + kLanes; ++k) {
            arr.rec[k] = kNoRecord;
            arr.x[k] = arr.y[k] = FAR_AWAY;
        }
    };
    // The forces on particles [i0, i0 + lanes) from their block's sums.
    auto store = [&](uint32_t i0, uint32_t lanes, const ForceSums& acc, const ForceLanes& me) {
        if (lanes == uint32_t(kLanes)) {
            blockForces(reinterpret_cast<float*>(force + i0), acc, me, scales, wallPush);
            return;
        }
        alignas(32) float f[2 * kLanes];
        blockForces(f, acc, me, scales, wallPush);
        std::memcpy(force + i0, f, lanes * sizeof *force);
    };
    // Particles [i0, i0 + lanes) into the lanes; the lanes past them stay at rest at 0.
    auto mine = [&](uint32_t i0, uint32_t lanes, ForceLanes& me) {
        if (lanes == uint32_t(kLanes)) {
            for (uint32_t h = 0; h < uint32_t(kLanes); h += 4) {
                const FourMoving m = LoadFour(ptcl + i0 + h);
                float* const to[4] = {me.x, me.y, me.vx, me.vy};
                for (int f = 0; f < 4; ++f) Store(to[f] + h, m.lanes[f]);
            }
            Store(me.prs, Load(pressure + i0));
            Store(me.rho, Load(density + i0));
            return;
        }
        me = {};
        for (uint32_t l = 0; l < lanes; ++l) {
            const PtclDataStruct& q = ptcl[i0 + l];
            me.x[l] = q.pos.x;
            me.y[l] = q.pos.y;
            me.vx[l] = q.velocity.x;
            me.vy[l] = q.velocity.y;
            me.prs[l] = pressure[i0 + l];
            me.rho[l] = density[i0 + l];
        }
    };
    ForceLanes me;
    // Every block of the group over the band copied into arr, with the lists of the density
    // pass (pl) or, without pl, lists built here (from the neighbourhoods nbs and cell rows).
    uint16_t* const scratch = BlockScratch();
    uint16_t lists[BlockRoom(kScratchStride)];  // a block's lists when built here
    auto blocks = [&](const Band& band, const PairList* pl, const Neighbourhood* nbs, const int32_t* rows) {
        for (uint32_t k0 = 0; k0 < end - begin; k0 += kLanes) {
            const uint32_t b = k0 / kLanes, lanes = std::min<uint32_t>(kLanes, end - begin - k0);
            mine(begin + k0, lanes, me);
            const uint16_t* blockLists = lists;
            uint32_t len;
            if (pl) {
                blockLists = pl->slots.get() + pl->at[b];
                len = pl->len[b];
            } else {
                const uint32_t stride = BlockStride(nbs, k0, lanes);
                uint32_t counts[kLanes] = {};
                for (uint32_t l = 0; l < lanes; ++l)
                    counts[l] = buildList(scratch + l * stride, me.x[l], me.y[l], arr.x, arr.y,
                                          RangesIn(nbs[k0 + l], band, rows[k0 + l]), s.h2);
                len = FinishBlock(scratch, stride, counts, lanes, uint16_t(band.size), lists);
            }
            ForceSums acc;
            acc.Clear();
            forceBlock(acc, me, arr.rec, blockLists, len, s.h);
            store(begin + k0, lanes, acc, me);
        }
    };
    float ownXY[2 * kGroup];
    OwnPositions(ptcl, begin, end, ownXY);
    // Where the density pass's lists were built from these very particles on this grid, its
    // neighbourhoods and band are the ones this group would find: only the band's positions
    // are left to compare.
    const PairList* pl = PairListOf(gx);
    if (pl && SameGroup(*pl, {ctx, s, begin, end, n, ownXY})) {
        CopyBand(pl->band, copy);
        pad(pl->band.size);
        if (SameBandPositions(*pl, arr.x, arr.y)) {
            blocks(pl->band, pl, nullptr, nullptr);
            return;
        }
    }

    Neighbourhood nbs[kGroup];
    int32_t rows[kGroup];
    uint32_t runFirst[kGroup];
    const uint32_t runs = Neighbourhoods(ctx, s, ptcl, begin, end, n, nbs, rows, runFirst);
    const Band band = BandOf(nbs, rows, runFirst, runs);
    if (!band.ok) {  // crowded: each particle streams its neighbourhood, in lane 0 of a block
        for (uint32_t i = begin; i < end; ++i) {
            const Neighbourhood& nb = nbs[i - begin];
            mine(i, 1, me);
            ForceSums acc;
            acc.Clear();
            for (uint32_t skip = 0; skip < nb.total; skip += kBand) {
                const uint32_t m = ForChunk(nb, skip, put);
                pad(m);
                uint32_t counts[kLanes] = {};
                counts[0] =
                    buildList(scratch, me.x[0], me.y[0], arr.x, arr.y, Ranges{{0, 0, 0}, {m, 0, 0}}, s.h2);
                const uint32_t len = FinishBlock(scratch, kScratchStride, counts, 1, uint16_t(m), lists);
                forceBlock(acc, me, arr.rec, lists, len, s.h);
            }
            store(i, 1, acc, me);
        }
        return;
    }
    CopyBand(band, copy);
    pad(band.size);
    blocks(band, nullptr, nbs, rows);
}

}  // namespace shaders::fluid_kernels
