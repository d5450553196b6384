#pragma once
// A tiny program registered for the compute layer tests: "AddCS" adds _Add to every float of
// Data (groups of 64) and stamps, per group, how many times it ran; "SampleCS" writes the
// texture sample at (_U, _V) into Out.
#include "platform/compute/compute_device.h"
#include "platform/compute/cpu/cpu_kernel.h"

#include <algorithm>
#include <cstddef>

namespace computetest {

struct Params {
    pf::Vec4 scale;
    float add;
    int32_t count;
    float u, v;
    float values[4];
};

inline void AddKernel(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t gy, uint32_t gz) {
    const auto& p = ctx.Params<Params>();
    const uint32_t group = (gz * ctx.groups[1] + gy) * ctx.groups[0] + gx;
    auto* data = ctx.buffers[0].as<float>();
    auto* runs = ctx.buffers[1].as<int32_t>();
    const uint32_t end = std::min(ctx.buffers[0].count, (group + 1) * 64);
    for (uint32_t i = group * 64; i < end; ++i) data[i] = data[i] * p.scale.x + p.add;
    if (group < ctx.buffers[1].count) runs[group] += 1;
}

inline void SampleKernel(const pf::CpuKernelContext& ctx, uint32_t, uint32_t, uint32_t) {
    const auto& p = ctx.Params<Params>();
    const pf::Vec4 c = ctx.textures[0]->SampleBilinear(p.u, p.v);
    auto* out = ctx.buffers[0].as<float>();
    for (int k = 0; k < 4; ++k) out[k] = c[k];
}

inline void Register() {
    pf::ProgramDesc d;
    d.name = "TestCS";
    d.paramBlockSize = sizeof(Params);
    d.params = {{"_Scale", pf::ParamType::Vector, offsetof(Params, scale)},
                {"_Add", pf::ParamType::Float, offsetof(Params, add)},
                {"_Count", pf::ParamType::Int, offsetof(Params, count)},
                {"_U", pf::ParamType::Float, offsetof(Params, u)},
                {"_V", pf::ParamType::Float, offsetof(Params, v)},
                {"_Values", pf::ParamType::FloatArray, offsetof(Params, values), 4}};
    d.kernels = {{"AddCS", {64, 1, 1},
                  {{"Data", 4, pf::BufferAccess::ReadWrite}, {"Runs", 4, pf::BufferAccess::ReadWrite}}, {}, &AddKernel},
                 {"SampleCS", {1, 1, 1}, {{"Out", 4, pf::BufferAccess::ReadWrite}}, {{"_Tex"}}, &SampleKernel}};
    pf::ComputeDevice::RegisterProgram(std::move(d));
}

}  // namespace computetest
