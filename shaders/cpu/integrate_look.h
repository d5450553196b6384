#pragma once
// What only IntegrateWithColorCS does (see integrate_cs.cpp): each particle rolls like a ball
// with its motion, and takes its colour from the matcap spot its facing picks, tinted by its
// material and coloured by its density. Eight particles at a time; the colour of two particles
// per vector.
#include "fluid/ptcl_data.h"
#include "platform/compute/cpu/cpu_kernel.h"
#include "shaders/cpu/fluid_kernels.h"
#include "shaders/cpu/integrate_lanes.h"

#include <cstdint>

namespace shaders::fluid_kernels::integrate {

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
LANES_INLINE Quat8 Roll8(Quat8 q, f32x8 vx, f32x8 vy, f32x8 speed, float rollPerSpeed) {
    const f32x8 zero = {}, one = Splat(1.f);
    const i32x8 moving = vx * vx + vy * vy > Splat(1.0e-10f);  // speed is the root of this
    const f32x8 half = Min8(speed * Splat(rollPerSpeed), one) * Splat(0.5f), h2 = half * half;
    const f32x8 sn =
        half * (one - h2 * (Splat(1.f / 6.f) - h2 * (Splat(1.f / 120.f) - h2 * Splat(1.f / 5040.f))));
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

inline void LoadMaterials(const FluidParams& p, Materials& out) {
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
LANES_INLINE TexelTaps MatcapTaps(const Materials& mats, const pf::CpuTexture& tex, const Quat8& q,
                                  i32x8 mat) {
    const f32x8 zero = {}, one = Splat(1.f), two = Splat(2.f), half = Splat(0.5f);
    const f32x8 halfScale = Permute8(Load(mats.halfScale), mat);
    const f32x8 nx = two * (q.x * q.z + q.w * q.y), ny = two * (q.y * q.z - q.w * q.x);
    f32x8 u = nx * halfScale + half + Permute8(Load(mats.shiftX), mat);
    f32x8 v = ny * halfScale + half + Permute8(Load(mats.shiftY), mat);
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

// Lane k of v in the low half, lane k + 4 in the high half, each four times.
template <int K>
LANES_INLINE f32x8 PairOf(f32x8 v) {
    return __builtin_shufflevector(v, v, K, K, K, K, K + 4, K + 4, K + 4, K + 4);
}

// The colour of lanes K and K + 4, all four channels of each at once: the bilinear texel, tinted,
// lifted and coloured by density as its material says. Written with the orientation beside it
// (quaternion and finalCol are adjacent in the record).
template <int K>
LANES_INLINE void StoreLookPair(const Materials& m, const pf::CpuTexture& tex, const TexelTaps& t,
                                const int32_t mat[kLanes], f32x8 dens01, f32x8 quats, PtclDataStruct* d) {
    const float* texels = tex.texels;
    const auto corner = [&](int c) {
        return Join(Load<f32x4>(texels + t.at[c][K]), Load<f32x4>(texels + t.at[c][K + 4]));
    };
    const auto ofMat = [&](const pf::Vec4* v) {
        return Join(Load<f32x4>(&v[mat[K]].x), Load<f32x4>(&v[mat[K + 4]].x));
    };
    const f32x8 t00 = corner(0), t01 = corner(1), t10 = corner(2), t11 = corner(3);
    const f32x8 tx = PairOf<K>(t.tx), ty = PairOf<K>(t.ty);
    const f32x8 a = t00 + (t01 - t00) * tx;
    const f32x8 b = t10 + (t11 - t10) * tx;
    const f32x8 texel = a + (b - a) * ty;
    const f32x8 c = texel * ofMat(m.tint) + ofMat(m.add) + ofMat(m.dens) * PairOf<K>(dens01);
    const f32x8 lo = {}, hi = {64.f, 64.f, 64.f, 1.f, 64.f, 64.f, 64.f, 1.f};
    const f32x8 up = c < lo ? lo : c;  // NaN cannot arise: every input is finite
    const f32x8 col = hi < up ? hi : up;
    Store(&d[K].quaternion.x, __builtin_shufflevector(quats, col, 0, 1, 2, 3, 8, 9, 10, 11));
    Store(&d[K + 4].quaternion.x, __builtin_shufflevector(quats, col, 4, 5, 6, 7, 12, 13, 14, 15));
}

// The colour variant's new orientation (from q, rolled by the velocity and speed it leaves with)
// and colour of eight records at d.
LANES_INLINE void StoreLook(const Materials& m, const pf::CpuTexture& tex, float rollPerSpeed, Quat8 q,
                            i32x8 mat, f32x8 vx, f32x8 vy, f32x8 speed, f32x8 dens01, PtclDataStruct* d) {
    q = Roll8(q, vx, vy, speed, rollPerSpeed);
    const i32x8 last = i32x8{} + (CommonData::MAX_MAT_CNT - 1);
    mat = mat < i32x8{} ? i32x8{} : (last < mat ? last : mat);
    const TexelTaps taps = MatcapTaps(m, tex, q, mat);
    alignas(32) int32_t mats[kLanes];
    __builtin_memcpy(mats, &mat, sizeof mats);
    f32x8 q0 = q.x, q1 = q.y, q2 = q.z, q3 = q.w;
    Transpose4x8(q0, q1, q2, q3);  // q0 = [lane 0 | lane 4], q1 = [1 | 5], ...
    StoreLookPair<0>(m, tex, taps, mats, dens01, q0, d);
    StoreLookPair<1>(m, tex, taps, mats, dens01, q1, d);
    StoreLookPair<2>(m, tex, taps, mats, dens01, q2, d);
    StoreLookPair<3>(m, tex, taps, mats, dens01, q3, d);
}

}  // namespace shaders::fluid_kernels::integrate
