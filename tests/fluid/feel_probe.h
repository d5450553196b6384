#pragma once
// Scenarios a user tries on the fluid, played frame by frame on a FluidTestWorld the way the
// whole-screen touch area feeds the touch controller (a record on the way down, one a frame while
// the finger rests, a trail while it moves, one on the way up), with the figures they give.
#include "fluid/fluid_test_world.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace feel {

inline float PeakSound(const FluidTestWorld& w) {
    float peak = 0.f;
    for (float v : w.Sound()) peak = std::max(peak, v);
    return peak;
}

// Runs `frames` frames and returns the largest sound value any of them left.
inline float PeakOver(FluidTestWorld& w, int frames) {
    float peak = 0.f;
    for (int i = 0; i < frames; ++i) {
        w.Run(1);
        peak = std::max(peak, PeakSound(w));
    }
    return peak;
}

struct Figures {
    float peak = 0.f;       // largest sound value within 0.1 s after the action
    float meanSpeed = 0.f;  // mean particle speed 0.5 s after it
    float coverage = 0.f;   // share of the box's 8 x 8 cells the fluid fills, then
};

// A finger down at `at` for 0.1 s without moving, then up: a tap.
inline void Tap(FluidTestWorld& w, pf::Vec2 at) {
    PtclTchCtrler* t = w.scene.tch;
    const int held = std::max(1, w.Frames(0.1));
    for (int f = 0; f < held; ++f) {
        t->TchKeep(at, float(f / w.hz));
        w.Run(1);
    }
    t->TchEnd(at, float(held / w.hz), 0.f);
}

inline Figures After(FluidTestWorld& w) {
    Figures r;
    const int tenth = w.Frames(0.1);
    r.peak = PeakOver(w, tenth);
    w.Run(w.Frames(0.5) - tenth);
    const FluidSnapshotStats s = w.Stats();
    r.meanSpeed = s.mean_speed;
    r.coverage = s.coverage;
    return r;
}

inline Figures TapFigures(FluidTestWorld& w, double settle) {
    w.RunSeconds(settle);
    Tap(w, {0.f, 0.f});
    return After(w);
}

// The device is tipped sideways at once (the accelerometer jumps), as tests/scripts/tilt.json does.
inline Figures TiltFigures(FluidTestWorld& w, double settle) {
    pf::VirtualDevice::SetTilt({0.f, -0.7071f, -0.7071f});
    w.RunSeconds(settle);
    pf::VirtualDevice::SetTilt({0.3f, -0.66f, -0.69f});
    return After(w);
}

struct DragFigures : Figures {
    float pathMedianSpeed = 0.f;  // particles within 1.5 units of the path, as the finger lifts
    float pathMeanAlong = 0.f;    // their mean velocity along the stroke
    int pathCount = 0;
};

// A finger crossing the screen along y = 0 from x = -`half` to +`half` at `speed` units/s.
inline DragFigures Drag(FluidTestWorld& w, float half, float speed) {
    PtclTchCtrler* t = w.scene.tch;
    const float x0 = -half;
    const int frames = std::max(1, int(std::lround(2.f * half / speed * float(w.hz))));
    pf::Vec2 prev{x0, 0.f};
    float moved = 0.f;
    t->TchKeep(prev, 0.f);
    w.Run(1);
    for (int f = 1; f <= frames; ++f) {
        const pf::Vec2 cur{x0 + 2.f * half * float(f) / float(frames), 0.f};
        const float amt = glm::length(cur - prev);
        moved += amt;
        t->TchDrag(prev, cur, amt, float(f / w.hz));
        prev = cur;
        w.Run(1);
    }
    DragFigures r;
    std::vector<float> speeds;
    double along = 0.0;
    for (const PtclDataStruct& p : w.Particles()) {
        if (std::fabs(p.pos.y) > 1.5f || p.pos.x < x0 - 1.5f || p.pos.x > half + 1.5f) continue;
        speeds.push_back(glm::length(p.velocity));
        along += p.velocity.x;
    }
    t->TchEnd(prev, float((frames + 1) / w.hz), moved);
    r.pathCount = int(speeds.size());
    if (!speeds.empty()) {
        std::nth_element(speeds.begin(), speeds.begin() + speeds.size() / 2, speeds.end());
        r.pathMedianSpeed = speeds[speeds.size() / 2];
        r.pathMeanAlong = float(along / double(speeds.size()));
    }
    static_cast<Figures&>(r) = After(w);
    return r;
}

}  // namespace feel
