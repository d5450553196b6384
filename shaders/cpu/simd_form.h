#pragma once
// Which form of the fluid kernels' vector loops runs: the x86-64-v3 (AVX2) form where the CPU
// has AVX2 and FMA, else the baseline form. The two give the same bits (see fluid_lanes.h);
// UseBaselineSimd(true) forces the baseline form so tests can prove it. Change it only between
// dispatches (main thread).
namespace shaders {

void UseBaselineSimd(bool on);
bool UsesV3Simd();  // the form dispatches use now

}  // namespace shaders
