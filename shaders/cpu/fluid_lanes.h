#pragma once
// 8 lanes as GCC vector extensions: SIMD on every target, and the operations are exactly the
// scalar ones lane by lane. Lane-wise sqrt becomes a vector sqrt (no errno). Vectors never
// cross a function boundary by value (the clones would disagree on the ABI).
#include <cmath>
#include <cstdint>

// The pair loops get an x86-64-v3 (AVX2, FMA) clone chosen at load time; elsewhere they are
// compiled for the baseline. Each machine always runs the same clone, so results stay
// reproducible on it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PAIR_LOOP __attribute__((target_clones("arch=x86-64-v3", "default"), noinline))
#else
#define PAIR_LOOP
#endif

namespace shaders::fluid_kernels {

constexpr int kLanes = 8;

typedef float f32x8 __attribute__((vector_size(32)));
typedef int32_t i32x8 __attribute__((vector_size(32)));

inline f32x8 Splat(float v) {
    return f32x8{} + v;
}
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

const i32x8 kIota = {0, 1, 2, 3, 4, 5, 6, 7};

}  // namespace shaders::fluid_kernels
