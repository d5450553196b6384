// ForceCS: _BufAroundPtclRange (R), _BufPtcl (R), _BufDensity (R), _BufPressure (R), _BufForceRW (RW)
#include "shaders/cpu/fluid_band.h"
#include "shaders/cpu/fluid_kernels.h"
#include "shaders/cpu/fluid_lanes.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace shaders::fluid_kernels {

namespace {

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

void ForceSumGeneric(ForceSums& __restrict out, const float* me, const ForceArrays& __restrict a,
                     const Ranges& rg, float h, float h2) {
    const f32x8 xi = Splat(me[0]), yi = Splat(me[1]), vxi = Splat(me[2]), vyi = Splat(me[3]),
                pi = Splat(me[4]);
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
            const __m256 live =
                _mm256_castsi256_ps(_mm256_cmpgt_epi32(endv, _mm256_add_epi32(iota, _mm256_set1_epi32(c))));
            const __m256 in = _mm256_and_ps(
                live, _mm256_and_ps(_mm256_cmp_ps(r2, hh, _CMP_LT_OQ), _mm256_cmp_ps(r2, eps, _CMP_GT_OQ)));
            const __m256 rs = _mm256_max_ps(r2, eps);
            __m256 inv = _mm256_rsqrt_ps(rs);
            inv = _mm256_mul_ps(
                inv, _mm256_fnmadd_ps(_mm256_mul_ps(half, rs), _mm256_mul_ps(inv, inv), threeHalves));
            const __m256 dist = _mm256_mul_ps(rs, inv);
            // Every lane read is a finite copy or padding, so masking hr alone zeroes a lane.
            const __m256 hr = _mm256_and_ps(in, _mm256_sub_ps(hv, dist));
            const __m256 rr = _mm256_loadu_ps(a.rhoRev + c);
            const __m256 prs =
                _mm256_mul_ps(_mm256_mul_ps(_mm256_fmadd_ps(pi, rr, _mm256_loadu_ps(a.prsPerRho + c)),
                                            _mm256_mul_ps(hr, hr)),
                              inv);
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
                                                                const float* me1,
                                                                const ForceArrays& __restrict a,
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
            const __m256 live =
                _mm256_castsi256_ps(_mm256_cmpgt_epi32(endv, _mm256_add_epi32(iota, _mm256_set1_epi32(c))));
            const __m256 X = _mm256_loadu_ps(a.x + c), Y = _mm256_loadu_ps(a.y + c);
            const __m256 rr = _mm256_loadu_ps(a.rhoRev + c), pp = _mm256_loadu_ps(a.prsPerRho + c);
            const __m256 VX = _mm256_loadu_ps(a.vx + c), VY = _mm256_loadu_ps(a.vy + c);
            for (int q = 0; q < 2; ++q) {
                const __m256 dx = _mm256_sub_ps(xi[q], X), dy = _mm256_sub_ps(yi[q], Y);
                const __m256 r2 = _mm256_fmadd_ps(dx, dx, _mm256_mul_ps(dy, dy));
                const __m256 in = _mm256_and_ps(live, _mm256_and_ps(_mm256_cmp_ps(r2, hh, _CMP_LT_OQ),
                                                                    _mm256_cmp_ps(r2, eps, _CMP_GT_OQ)));
                const __m256 rs = _mm256_max_ps(r2, eps);
                __m256 inv = _mm256_rsqrt_ps(rs);
                inv = _mm256_mul_ps(
                    inv, _mm256_fnmadd_ps(_mm256_mul_ps(half, rs), _mm256_mul_ps(inv, inv), threeHalves));
                const __m256 dist = _mm256_mul_ps(rs, inv);
                const __m256 hr = _mm256_and_ps(in, _mm256_sub_ps(hv, dist));
                const __m256 prs =
                    _mm256_mul_ps(_mm256_mul_ps(_mm256_fmadd_ps(pi[q], rr, pp), _mm256_mul_ps(hr, hr)), inv);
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

// The AVX2 form of the force sums is written with intrinsics (a hardware reciprocal square
// root refined by one Newton step, fused multiply-adds), so it differs from the baseline form in
// the last bits; each form is the same on every thread count. The baseline form has no pair
// version: it is the fallback, not the fast path.
using ForceSumFn = void (*)(ForceSums&, const float*, const ForceArrays&, const Ranges&, float, float);
using ForceSumPairFn = void (*)(ForceSums*, const float*, const float*, const ForceArrays&, const Ranges&,
                                float, float);

ForceSumFn PickForceSum() {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    if (UsesV3Simd()) return &ForceSumAvx2;
#endif
    return &ForceSumGeneric;
}

ForceSumPairFn PickForceSumPair() {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    if (UsesV3Simd()) return &ForceSumAvx2Pair;
#endif
    return nullptr;
}

// Turns copied densities and pressures into 1/rho and p/rho; m + padding lanes.
LANES_INLINE void FinishForceArraysBody(ForceArrays& __restrict a, uint32_t m) {
    const f32x8 lo = Splat(1.0e-6f), one = Splat(1.f);
    for (uint32_t c = 0; c < m; c += kLanes) {
        f32x8 rho = Load(a.rhoRev + c);
        rho = rho > lo ? rho : lo;
        const f32x8 rr = one / rho;
        const f32x8 pp = Load(a.prsPerRho + c) * rr;
        Store(a.rhoRev + c, rr);
        Store(a.prsPerRho + c, pp);
    }
}
SIMD_FORMS(void, FinishForceArrays, (ForceArrays & a, uint32_t m), (a, m))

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
    const WallPush wallPush(s.h);
    const ForceSumFn ForceSum = PickForceSum();
    const ForceSumPairFn ForceSumPair = PickForceSumPair();
    auto* const finishArrays = FinishForceArrays();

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
        finishArrays(arr, m);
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
            if (nbs[a].rows[k].first != nbs[b].rows[k].first || nbs[a].rows[k].end != nbs[b].rows[k].end)
                return false;
        return rows[a] == rows[b];
    };
    for (uint32_t i = begin; i < end; ++i) {
        const Neighbourhood& nb = nbs[i - begin];
        const PtclDataStruct& me = ptcl[i];
        const float mine[5] = {me.pos.x, me.pos.y, me.velocity.x, me.velocity.y, pressure[i]};
        if (band.ok && ForceSumPair && i + 1 < end && sameRanges(i - begin, i + 1 - begin)) {
            const PtclDataStruct& next = ptcl[i + 1];
            const float theirs[5] = {next.pos.x, next.pos.y, next.velocity.x, next.velocity.y,
                                     pressure[i + 1]};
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

}  // namespace shaders::fluid_kernels
