#pragma once
// The integration kernels' 8-lane helpers (see integrate_cs.cpp): comparisons with the NaN
// behaviour of the scalar functions they stand for, and eight consecutive 72-byte particle
// records moved in and out of rows of eight lanes with whole-vector loads and stores.
#include "fluid/ptcl_data.h"
#include "shaders/cpu/fluid_lanes.h"

#include <cstddef>
#include <cstdint>

namespace shaders::fluid_kernels::integrate {

typedef uint32_t u32x8 __attribute__((vector_size(32)));

LANES_INLINE i32x8 IsFinite8(f32x8 v) {
    const i32x8 bits = (i32x8)v & 0x7fffffff;
    return bits < 0x7f800000;
}
// The comparisons std::min, std::max and glm's min, max, abs and clamp make, NaN included.
LANES_INLINE f32x8 Min8(f32x8 a, f32x8 b) {
    return b < a ? b : a;
}
LANES_INLINE f32x8 Max8(f32x8 a, f32x8 b) {
    return a < b ? b : a;
}
LANES_INLINE f32x8 Abs8(f32x8 a) {
    return a >= f32x8{} ? a : -a;
}

LANES_INLINE bool Any8(i32x8 mask) {
    return Bits8(mask) != 0;
}

// Lane by lane: the lowest and highest of eight values (no NaN among them).
LANES_INLINE f32x8 Fold8(f32x8 v, bool highest) {
    const auto pick = [highest](f32x8 a, f32x8 b) { return highest ? Max8(a, b) : Min8(a, b); };
    v = pick(v, __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3));
    v = pick(v, __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5));
    return pick(v, __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6));
}

LANES_INLINE f32x8 Join(f32x4 lo, f32x4 hi) {
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
}

// Turns four floats of each of eight records into four rows of eight lanes, and back: within each
// 128-bit half it transposes a 4 x 4 block. Rows in, records out come in pairs k, k + 4 (the
// low and high half of row k); records in go the same way. (Named vectors, not an array: an
// array of vectors stays in memory.)
LANES_INLINE void Transpose4x8(f32x8& a, f32x8& b, f32x8& c, f32x8& d) {
    const f32x8 t0 = __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13);
    const f32x8 t1 = __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15);
    const f32x8 t2 = __builtin_shufflevector(c, d, 0, 8, 1, 9, 4, 12, 5, 13);
    const f32x8 t3 = __builtin_shufflevector(c, d, 2, 10, 3, 11, 6, 14, 7, 15);
    a = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    b = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    c = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    d = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
}

constexpr size_t kRecFloats = sizeof(PtclDataStruct) / sizeof(float);

LANES_INLINE f32x8 LoadPair(const float* p, int k) {
    return Join(Load<f32x4>(p + k * kRecFloats), Load<f32x4>(p + (k + 4) * kRecFloats));
}
LANES_INLINE void StorePair(float* p, int k, f32x8 v) {
    Store(p + k * kRecFloats, __builtin_shufflevector(v, v, 0, 1, 2, 3));
    Store(p + (k + 4) * kRecFloats, __builtin_shufflevector(v, v, 4, 5, 6, 7));
}

// Four consecutive floats of eight consecutive records (the first at p), one record a lane.
LANES_INLINE void LoadQuads(const float* p, f32x8& a, f32x8& b, f32x8& c, f32x8& d) {
    a = LoadPair(p, 0);
    b = LoadPair(p, 1);
    c = LoadPair(p, 2);
    d = LoadPair(p, 3);
    Transpose4x8(a, b, c, d);
}
LANES_INLINE void StoreQuads(float* p, f32x8 a, f32x8 b, f32x8 c, f32x8 d) {
    Transpose4x8(a, b, c, d);
    StorePair(p, 0, a);
    StorePair(p, 1, b);
    StorePair(p, 2, c);
    StorePair(p, 3, d);
}

// Eight whole records in vector moves: a fixed-size memcpy of them becomes a string move that
// costs more than the rest of the pass.
LANES_INLINE void CopyRecords8(PtclDataStruct* d, const PtclDataStruct* r) {
    constexpr int kVectors = kLanes * sizeof(PtclDataStruct) / sizeof(f32x8);
    static_assert(kVectors * sizeof(f32x8) == kLanes * sizeof(PtclDataStruct));
    auto* to = reinterpret_cast<float*>(d);  // Load and Store copy bytes: no aliasing question
    const auto* from = reinterpret_cast<const float*>(r);
#pragma GCC unroll 18
    for (int k = 0; k < kVectors; ++k) Store(to + k * kLanes, Load(from + k * kLanes));
}

}  // namespace shaders::fluid_kernels::integrate
