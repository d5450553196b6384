#pragma once
// What the force pass moves in and out of its lanes: the band records its pair loop reads, the
// lanes of eight particles and their sums, and the work on either side of the loop (the band
// copy, the wall push and the forces a block's sums give). Used by force_cs.cpp only.
#include "fluid/ptcl_data.h"
#include "shaders/cpu/fluid_band.h"
#include "shaders/cpu/fluid_kernels.h"
#include "shaders/cpu/fluid_lanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace shaders::fluid_kernels {

// One band slot as the force body reads it: eight floats, so the eight neighbours of a chunk
// are eight aligned loads and one transpose (the CPU's gathers are far slower).
struct alignas(32) ForceRecord {
    float x, y, vx, vy;
    float prsPerRho;  // p_j / rho_j
    float rhoRev;     // 1 / rho_j
    float unused[2];
};
static_assert(sizeof(ForceRecord) == 32);

// A record that adds exactly zero to every sum: the padding of lists and bands.
constexpr ForceRecord kNoRecord = {FAR_AWAY, FAR_AWAY, 0.f, 0.f, 0.f, 0.f, {0.f, 0.f}};

struct ForceArrays {
    ForceRecord rec[kBand + kLanes];
    float x[kBand + kLanes];  // positions again, to build lists from
    float y[kBand + kLanes];
};

// Eight particles, one per lane: what the force body needs of them, and their sums.
struct alignas(32) ForceLanes {
    float x[kLanes], y[kLanes], vx[kLanes], vy[kLanes], prs[kLanes];
    float rho[kLanes];  // read only after the sums
};
struct alignas(32) ForceSums {
    float px[kLanes], py[kLanes];  // pressure: sum (p_i + p_j)/rho_j (h-r)^2 d/r
    float vx[kLanes], vy[kLanes];  // viscosity: sum (v_j - v_i)/rho_j (h-r)
    float w[kLanes];               // viscosity weight: sum (h-r)/rho_j

    // Vector stores: a plain = {} of the members became a slow string store per block.
    void Clear() {
        for (float* f : {px, py, vx, vy, w}) Store(f, f32x8{});
    }
};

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
        // A position that is not a number gives a push that is not one (and so no force), not
        // an index far outside the table.
        const int k = t < float(kSteps) ? int(t) : kSteps - 1;
        return table[k] + (table[k + 1] - table[k]) * (t - float(k));
    }
};

// What turns a block's sums into forces, for one dispatch.
struct ForceScales {
    float pressure;   // -gradCoef / 2
    float viscosity;  // viscosity * lapCoef
    float rate;       // dt * viscosity * lapCoef: the viscosity weight over rho_i as a rate
    float h;
    pf::Vec2 box;
};

// The forces on the eight lanes of a block, as x, y pairs lane after lane: the scalar
// arithmetic of one particle, lane by lane.
LANES_INLINE void BlockForcesBody(float* __restrict out, const ForceSums& __restrict acc,
                                  const ForceLanes& __restrict me, const ForceScales& k,
                                  const WallPush& wall) {
    const f32x8 floor = Splat(1.0e-6f), rho = Load(me.rho);
    const f32x8 rhoI = rho < floor ? floor : rho;  // as std::max: not a number stays one
    f32x8 fx = Splat(k.pressure) * Load(acc.px), fy = Splat(k.pressure) * Load(acc.py);
    f32x8 vx = Splat(k.viscosity) * Load(acc.vx), vy = Splat(k.viscosity) * Load(acc.vy);
    // Explicit viscosity overshoots once dt * rate passes 1; limit the rate so it only relaxes.
    const f32x8 rate = Splat(k.rate) * Load(acc.w) / rhoI, half = Splat(0.5f);
    const f32x8 limit = half / rate;
    const i32x8 over = rate > half;
    vx = over ? vx * limit : vx;
    vy = over ? vy * limit : vy;
    fx += vx;
    fy += vy;
    // The wall push is zero at h or more from every wall, which is nearly every particle.
    const f32x8 x = Load(me.x), y = Load(me.y), hv = Splat(k.h), bx = Splat(k.box.x), by = Splat(k.box.y);
    const f32x8 left = bx + x, right = bx - x, below = by + y, above = by - y;
    uint32_t near = Bits8(~((left >= hv) & (right >= hv) & (below >= hv) & (above >= hv)));
    f32x8 wx = {}, wy = {};
    for (; near; near &= near - 1) {
        const int l = __builtin_ctz(near);
        wx[l] = wall(left[l]) - wall(right[l]);
        wy[l] = wall(below[l]) - wall(above[l]);
    }
    const f32x8 prs = Load(me.prs), zero = {};
    fx += prs * wx;
    fy += prs * wy;
    const i32x8 finite = (fx - fx == zero) & (fy - fy == zero);
    fx = finite ? fx : zero;
    fy = finite ? fy : zero;
#if defined(__clang__)
    Store(out, __builtin_shufflevector(fx, fy, 0, 8, 1, 9, 2, 10, 3, 11));
    Store(out + kLanes, __builtin_shufflevector(fx, fy, 4, 12, 5, 13, 6, 14, 7, 15));
#else
    Store(out, __builtin_shufflevector(fx, fy, 0, 8, 1, 9, 2, 10, 3, 11));
    Store(out + kLanes, __builtin_shufflevector(fx, fy, 4, 12, 5, 13, 6, 14, 7, 15));
#endif
}

// What the particles bring to a band slot: the records, and the positions again.
struct BandSources {
    const PtclDataStruct* ptcl;
    const float* density;
    const float* pressure;
};

typedef int32_t i32x4 __attribute__((vector_size(16)));

// Particles [j, j + 4) as x, y, vx, vy: their records' motion halves (head) and the same
// turned into one vector a field (lanes).
struct FourMoving {
    f32x4 head[4], lanes[4];
};
LANES_INLINE FourMoving LoadFour(const PtclDataStruct* __restrict q) {  // particles q[0 .. 3]
    FourMoving m;
    for (int k = 0; k < 4; ++k) m.head[k] = Load<f32x4>(&q[k].pos.x);
    const f32x4 xy01 = __builtin_shufflevector(m.head[0], m.head[1], 0, 4, 1, 5);
    const f32x4 xy23 = __builtin_shufflevector(m.head[2], m.head[3], 0, 4, 1, 5);
    const f32x4 v01 = __builtin_shufflevector(m.head[0], m.head[1], 2, 6, 3, 7);
    const f32x4 v23 = __builtin_shufflevector(m.head[2], m.head[3], 2, 6, 3, 7);
    m.lanes[0] = __builtin_shufflevector(xy01, xy23, 0, 1, 4, 5);
    m.lanes[1] = __builtin_shufflevector(xy01, xy23, 2, 3, 6, 7);
    m.lanes[2] = __builtin_shufflevector(v01, v23, 0, 1, 4, 5);
    m.lanes[3] = __builtin_shufflevector(v01, v23, 2, 3, 6, 7);
    return m;
}

LANES_INLINE void PutRecord(ForceArrays& __restrict arr, const BandSources& src, uint32_t j, uint32_t slot) {
    const PtclDataStruct& q = src.ptcl[j];
    const float rhoRev = 1.f / (src.density[j] > 1.0e-6f ? src.density[j] : 1.0e-6f);  // NaN too
    arr.rec[slot] = {q.pos.x, q.pos.y,   q.velocity.x, q.velocity.y, src.pressure[j] * rhoRev,
                     rhoRev,  {0.f, 0.f}};
    arr.x[slot] = q.pos.x;
    arr.y[slot] = q.pos.y;
}

// Particles [j0, j0 + count) into band slots from `at` on, four at a time: one division for
// four, and each record written as two halves.
LANES_INLINE void PutRecordsBody(ForceArrays& __restrict arr, const BandSources& src, uint32_t j0,
                                 uint32_t at, uint32_t count) {
    const f32x4 floor = {1.0e-6f, 1.0e-6f, 1.0e-6f, 1.0e-6f}, one = {1.f, 1.f, 1.f, 1.f}, zero = {};
    // Pointers that step, not indices: 32-bit indices would be re-scaled for every record.
    const PtclDataStruct* q = src.ptcl + j0;
    const float *rho4 = src.density + j0, *prs4 = src.pressure + j0;
    ForceRecord* rec = arr.rec + at;
    float *x = arr.x + at, *y = arr.y + at;
    uint32_t c = 0;
    for (; c + 4 <= count; c += 4, q += 4, rho4 += 4, prs4 += 4, rec += 4, x += 4, y += 4) {
        const f32x4 rho = Load<f32x4>(rho4);
        const f32x4 rhoRev = one / (rho > floor ? rho : floor);
        const f32x4 prs = Load<f32x4>(prs4) * rhoRev;
        const f32x4 lo = __builtin_shufflevector(prs, rhoRev, 0, 4, 1, 5);
        const f32x4 hi = __builtin_shufflevector(prs, rhoRev, 2, 6, 3, 7);
        const f32x4 tail[4] = {
            __builtin_shufflevector(lo, zero, 0, 1, 4, 5), __builtin_shufflevector(lo, zero, 2, 3, 4, 5),
            __builtin_shufflevector(hi, zero, 0, 1, 4, 5), __builtin_shufflevector(hi, zero, 2, 3, 4, 5)};
        const FourMoving m = LoadFour(q);
        for (int k = 0; k < 4; ++k) {
            Store(&rec[k].x, m.head[k]);
            Store(&rec[k].prsPerRho, tail[k]);
        }
        Store(x, m.lanes[0]);
        Store(y, m.lanes[1]);
    }
    for (; c < count; ++c) PutRecord(arr, src, j0 + c, at + c);
}

}  // namespace shaders::fluid_kernels
