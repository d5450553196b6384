#pragma once
// The compute programs of the fluid, implemented for the CPU backend. Call RegisterCpuPrograms()
// once before loading them (idempotent; the app does it at start-up, test fixtures in SetUp).
//
//   program "GridCS"          kernels BuildGridCS, ClearGridIndicesCS, BuildGridIndicesCS,
//                             CollectAroundIdxCS, RearrangeParticlesCS (64 threads a group)
//   program "SortCS"          kernels BitonicSort (256), MatrixTranspose (16 x 16)
//   program "FluidCS"         kernels DensityCS, ForceCS, IntegrateCS, IntegrateWithColorCS (256)
//   program "PtclRotationCS"  kernel RotateCS (256), the kernel at index 0
//
// Parameter and buffer names are the ones the fluid components set (see each program's file).
#include <cstdint>

namespace shaders {

inline constexpr const char* GRID_PROGRAM = "GridCS";
inline constexpr const char* SORT_PROGRAM = "SortCS";
inline constexpr const char* FLUID_PROGRAM = "FluidCS";
inline constexpr const char* ROTATION_PROGRAM = "PtclRotationCS";

void RegisterCpuPrograms();

// Element counts the block bitonic sort handles with its fixed dispatch sequence (n / 256 blocks,
// transposed in 16 x 16 tiles of blocks): exactly one block, 256, or a power of two from 4096 on.
constexpr bool IsSortableCount(uint32_t n) {
    const bool pow2 = n != 0 && (n & (n - 1)) == 0;
    return pow2 && (n == 256 || n >= 4096);
}

}  // namespace shaders
