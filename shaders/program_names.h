#pragma once
// The compute programs the fluid runs, by the names every backend registers them under: each
// backend implements the same programs with the same kernel, parameter and buffer names and group
// sizes, and registers them once at start-up (the CPU backend: shaders/cpu/cpu_programs.h), so
// the fluid components only ever name them.
//
//   program "GridCS"          kernels BuildGridCS, ClearGridIndicesCS, BuildGridIndicesCS,
//                             CollectAroundIdxCS, RearrangeParticlesCS (64 threads a group)
//   program "SortCS"          kernels BitonicSort (256), MatrixTranspose (16 x 16)
//   program "FluidCS"         kernels DensityCS, ForceCS, IntegrateCS, IntegrateWithColorCS (256)
//   program "PtclRotationCS"  kernel RotateCS (256), the kernel at index 0
#include <cstdint>

namespace shaders {

inline constexpr const char* GRID_PROGRAM = "GridCS";
inline constexpr const char* SORT_PROGRAM = "SortCS";
inline constexpr const char* FLUID_PROGRAM = "FluidCS";
inline constexpr const char* ROTATION_PROGRAM = "PtclRotationCS";

inline constexpr const char* BUILD_GRID_KERNEL = "BuildGridCS";
inline constexpr const char* CLEAR_GRID_INDICES_KERNEL = "ClearGridIndicesCS";
inline constexpr const char* BUILD_GRID_INDICES_KERNEL = "BuildGridIndicesCS";
inline constexpr const char* COLLECT_AROUND_KERNEL = "CollectAroundIdxCS";
inline constexpr const char* REARRANGE_KERNEL = "RearrangeParticlesCS";

inline constexpr const char* BITONIC_SORT_KERNEL = "BitonicSort";
inline constexpr const char* TRANSPOSE_KERNEL = "MatrixTranspose";

inline constexpr const char* DENSITY_KERNEL = "DensityCS";
inline constexpr const char* FORCE_KERNEL = "ForceCS";
inline constexpr const char* INTEGRATE_KERNEL = "IntegrateCS";
inline constexpr const char* INTEGRATE_WITH_COLOR_KERNEL = "IntegrateWithColorCS";

inline constexpr const char* ROTATE_KERNEL = "RotateCS";

// Element counts the block bitonic sort handles with its fixed dispatch sequence (n / 256 blocks,
// transposed in 16 x 16 tiles of blocks): exactly one block, 256, or a power of two from 4096 on.
constexpr bool IsSortableCount(uint32_t n) {
    const bool pow2 = n != 0 && (n & (n - 1)) == 0;
    return pow2 && (n == 256 || n >= 4096);
}

}  // namespace shaders
