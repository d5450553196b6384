// The rotation program "PtclRotationCS": kernel "RotateCS" (index 0, 256 threads a group) copies
// every particle record from _BufPtcl to _BufPtclRW, turns its position and velocity about the
// origin and then scales the position by _Scale (x, y): the turned fluid fitted into a box that
// is a little larger or smaller than the old one turned. A _Scale never set (0), not finite or
// absurd counts as 1 on that axis.
//
// _Cos and _Sin are of the screen's turn, counter-clockwise positive (portrait to landscape-left
// is +90: the device turns counter-clockwise and its top edge ends up on the user's left). A spot
// of the glass at (x, y) in the old screen axes sits at (-y, x) in the new ones for +90, so each
// particle turns by +angle to stay where it was on the glass, and moves the same physical way.
#include "fluid/ptcl_data.h"
#include "platform/compute/compute_device.h"
#include "platform/compute/cpu/cpu_kernel.h"
#include "shaders/cpu/program_registry.h"
#include "shaders/program_names.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace shaders {

namespace {

constexpr uint32_t kGroup = 256;

struct RotationParams {
    float cosA;
    float sinA;
    float pad[2];
    pf::Vec4 scale;
};

float SafeScale(float v) {
    return std::isfinite(v) && v >= 0.25f && v <= 4.f ? v : 1.f;
}

pf::Vec2 Turn(pf::Vec2 v, float c, float s) {
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

void Rotate(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t, uint32_t) {
    const auto& p = ctx.Params<RotationParams>();
    float c = std::isfinite(p.cosA) ? p.cosA : 1.f, s = std::isfinite(p.sinA) ? p.sinA : 0.f;
    const float len = std::sqrt(c * c + s * s);  // a pure rotation, whatever was passed
    if (len > 1.0e-6f) {
        c /= len;
        s /= len;
    } else {
        c = 1.f;
        s = 0.f;
    }
    const pf::Vec2 fit{SafeScale(p.scale.x), SafeScale(p.scale.y)};
    const auto* src = ctx.buffers[0].as<const PtclDataStruct>();
    auto* dst = ctx.buffers[1].as<PtclDataStruct>();
    const uint32_t n = std::min(ctx.buffers[0].count, ctx.buffers[1].count);
    const uint32_t end = std::min(n, (gx + 1) * kGroup);
    for (uint32_t i = gx * kGroup; i < end; ++i) {
        PtclDataStruct rec = src[i];
        rec.pos = Turn(rec.pos, c, s) * fit;
        rec.velocity = Turn(rec.velocity, c, s);
        dst[i] = rec;
    }
}

}  // namespace

void RegisterRotationProgram() {
    using pf::BufferAccess;
    using pf::ParamType;
    pf::ProgramDesc d;
    d.name = ROTATION_PROGRAM;
    d.paramBlockSize = sizeof(RotationParams);
    d.params = {
        {"_Cos", ParamType::Float, offsetof(RotationParams, cosA)},
        {"_Sin", ParamType::Float, offsetof(RotationParams, sinA)},
        {"_Scale", ParamType::Vector, offsetof(RotationParams, scale)},
    };
    d.kernels = {
        {ROTATE_KERNEL,
         {kGroup, 1, 1},
         {{"_BufPtcl", sizeof(PtclDataStruct), BufferAccess::Read},
          {"_BufPtclRW", sizeof(PtclDataStruct), BufferAccess::ReadWrite}},
         {},
         &Rotate},
    };
    pf::ComputeDevice::RegisterProgram(std::move(d));
}

}  // namespace shaders
