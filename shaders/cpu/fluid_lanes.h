#pragma once
// 8 lanes as GCC vector extensions: SIMD on every target, and the operations are exactly the
// scalar ones lane by lane. Lane-wise sqrt becomes a vector sqrt (no errno). Vectors never
// cross a function boundary by value (the two forms below would disagree on the ABI).
//
// Every hot loop exists in two forms: one compiled for the baseline and, on x86-64, one for
// x86-64-v3 (AVX2), picked per dispatch (simd_form.h). Both are the same source with the same
// IEEE operations in the same order: the kernels are built with -ffp-contract=off, use no
// approximate reciprocals and sum lanes in a fixed order, so both forms, and any number of
// worker threads, give the same bits.
#include "shaders/cpu/simd_form.h"

#include <cmath>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SIMD_V3 __attribute__((target("arch=x86-64-v3")))
#else
#define SIMD_V3
#endif
#define LANES_INLINE __attribute__((always_inline)) inline

// Defines Name##Base and Name##V3 running the always-inline Name##Body, and Name (a function
// pointer getter) that picks the form of the current dispatch.
#define SIMD_FORMS(Ret, Name, Params, Args)                       \
    Ret Name##Base Params {                                       \
        return Name##Body Args;                                   \
    }                                                             \
    SIMD_V3 Ret Name##V3 Params {                                 \
        return Name##Body Args;                                   \
    }                                                             \
    inline auto* Name() {                                         \
        return ::shaders::UsesV3Simd() ? &Name##V3 : &Name##Base; \
    }

namespace shaders::fluid_kernels {

constexpr int kLanes = 8;

typedef float f32x8 __attribute__((vector_size(32)));
typedef int32_t i32x8 __attribute__((vector_size(32)));
typedef float f32x4 __attribute__((vector_size(16)));

LANES_INLINE f32x8 Splat(float v) {
    return f32x8{} + v;
}
// Unaligned loads and stores of 8 lanes, or of 4 (Load<f32x4>).
template <class V = f32x8>
LANES_INLINE V Load(const float* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
template <class V>
LANES_INLINE void Store(float* p, V v) {
    __builtin_memcpy(p, &v, sizeof v);
}
LANES_INLINE f32x8 Sqrt8(f32x8 v) {
    f32x8 r;
    for (int k = 0; k < kLanes; ++k) r[k] = std::sqrt(v[k]);
    return r;
}
LANES_INLINE float Sum8(f32x8 v) {  // fixed order, independent of the thread that runs it
    float s = 0.f;
    for (int k = 0; k < kLanes; ++k) s += v[k];
    return s;
}
// Lane k of the result is v[idx[k] & 7] (GCC's __builtin_shuffle; a plain loop where the
// compiler has no shuffle with lane indices known only at run time).
LANES_INLINE f32x8 Permute8(f32x8 v, i32x8 idx) {
#if defined(__clang__)
    f32x8 r;
    for (int k = 0; k < kLanes; ++k) r[k] = v[idx[k] & 7];
    return r;
#else
    return __builtin_shuffle(v, idx);
#endif
}
// Bit k set when lane k of a comparison result is true: each lane's bit, or-ed across lanes in
// three fixed shuffles (a few vector instructions instead of eight extracts).
LANES_INLINE uint32_t Bits8(i32x8 mask) {
    i32x8 b = mask & i32x8{1, 2, 4, 8, 16, 32, 64, 128};
    b |= __builtin_shufflevector(b, b, 4, 5, 6, 7, 0, 1, 2, 3);
    b |= __builtin_shufflevector(b, b, 2, 3, 0, 1, 6, 7, 4, 5);
    b |= __builtin_shufflevector(b, b, 1, 0, 3, 2, 5, 4, 7, 6);
    return uint32_t(b[0]);
}

const i32x8 kIota = {0, 1, 2, 3, 4, 5, 6, 7};

}  // namespace shaders::fluid_kernels
