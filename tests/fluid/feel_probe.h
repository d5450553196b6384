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

namespace feel {

struct Liveliness {
    float frontReach = 0.f;   // farthest distance from a centre tap at which the fluid moved > 0.5 units/s
    float frontTime = 0.f;    // when it got there, seconds after the tap
    int swings = 0;           // reversals of the mean sideways motion after a sideways tip
    float calmAfterTap = -1;  // seconds after the tap until peak sound <= 0.3 and mean speed < 0.5
    float calmAfterStart = -1;
};

inline float CalmTime(FluidTestWorld& w, double limit) {
    const int step = std::max(1, w.Frames(0.1));
    for (int f = step; f <= w.Frames(limit); f += step) {
        w.Run(step);
        const FluidSnapshotStats s = w.Stats();
        if (s.peak_sound <= 0.3f && s.mean_speed < 0.5f) return float(f / w.hz);
    }
    return -1.f;
}

inline Liveliness Lively(const FluidWorldConfig& c) {
    Liveliness r;
    {
        FluidTestWorld w(c);
        r.calmAfterStart = CalmTime(w, 15.0);
        w.RunSeconds(8.0);
        Tap(w, {0.f, 0.f});
        const int frames = w.Frames(4.0);
        for (int f = 0; f < frames; ++f) {
            w.Run(1);
            for (const PtclDataStruct& p : w.Particles()) {
                if (glm::length(p.velocity) <= 0.5f) continue;
                const float d = glm::length(p.pos);
                if (d > r.frontReach) {
                    r.frontReach = d;
                    r.frontTime = float((f + 1) / w.hz);
                }
            }
        }
        FluidTestWorld w2(c);
        w2.RunSeconds(8.0);
        Tap(w2, {0.f, 0.f});
        r.calmAfterTap = CalmTime(w2, 15.0);
    }
    {
        FluidTestWorld w(c);
        pf::VirtualDevice::SetTilt({0.f, -0.7071f, -0.7071f});
        w.RunSeconds(8.0);
        pf::VirtualDevice::SetTilt({0.3f, -0.66f, -0.69f});
        float peak = 0.f;
        int sign = 0;
        for (int f = 0; f < w.Frames(6.0); ++f) {
            w.Run(1);
            double vx = 0.0;
            const auto ps = w.Particles();
            for (const PtclDataStruct& p : ps) vx += p.velocity.x;
            vx /= double(ps.size());
            peak = std::max(peak, float(std::fabs(vx)));
            if (std::fabs(vx) > 0.15 * peak && peak > 0.f) {
                const int s = vx > 0 ? 1 : -1;
                if (sign != 0 && s != sign) ++r.swings;
                sign = s;
            }
        }
    }
    return r;
}

}  // namespace feel
