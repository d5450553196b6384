#pragma once
// Particle buffers for the drawing tests, made without the solver. Built in a file of its own:
// the compute and the GL headers cannot share one translation unit.
#include "platform/base/types.h"

#include <memory>
#include <vector>

namespace pf {
class GpuBuffer;
}

struct StandInPtcl {
    pf::Vec2 pos{0.f};
    float size = 0.1f;
    pf::Vec4 color{1.f};  // linear, alpha
    pf::Vec2 velocity{0.f};
    pf::Vec4 quaternion{0.f, 0.f, 0.f, 1.f};  // facing the viewer (and the key light, so it glints)
    float zShift = 0.5f;                      // depth: 0 far, 1 near
};

// A compute buffer of PtclDataStruct records, identities 0..n-1 in order.
std::shared_ptr<pf::GpuBuffer> MakePtclBuffer(const std::vector<StandInPtcl>& ptcls);
// `count` records spread on a grid, all of one colour.
std::shared_ptr<pf::GpuBuffer> MakePtclBuffer(int count);
