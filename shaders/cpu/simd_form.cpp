/*
 * Combines a CPU probe made once at static initialisation with a runtime switch that can only veto
 * it.
 */
#include "shaders/cpu/simd_form.h"

#include <atomic>

namespace shaders {

namespace {

bool CpuHasV3() {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    // Must come first: this runs during static initialisation, perhaps before libgcc's own
    // detection.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}

const bool kCpuHasV3 = CpuHasV3();
std::atomic<bool> g_forceBaseline{false};

}  // namespace

void UseBaselineSimd(bool on) {
    // Relaxed is enough, as the flag publishes no other data.
    g_forceBaseline.store(on, std::memory_order_relaxed);
}

bool UsesV3Simd() {
    return kCpuHasV3 && !g_forceBaseline.load(std::memory_order_relaxed);
}

}  // namespace shaders
