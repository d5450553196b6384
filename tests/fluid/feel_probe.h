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
    float wakeMedianSpeed = 0.f;  // particles within 1.5 units of the path, 0.5 s after the lift
};

// Median speed and mean x velocity of the particles within 1.5 units of the segment y = 0,
// x0 .. x1; their count.
inline int NearPath(const std::vector<PtclDataStruct>& ps, float x0, float x1, float& median, float& along) {
    std::vector<float> speeds;
    double sum = 0.0;
    for (const PtclDataStruct& p : ps) {
        if (std::fabs(p.pos.y) > 1.5f || p.pos.x < std::min(x0, x1) - 1.5f ||
            p.pos.x > std::max(x0, x1) + 1.5f)
            continue;
        speeds.push_back(glm::length(p.velocity));
        sum += p.velocity.x;
    }
    median = along = 0.f;
    if (speeds.empty()) return 0;
    std::nth_element(speeds.begin(), speeds.begin() + speeds.size() / 2, speeds.end());
    median = speeds[speeds.size() / 2];
    along = float(sum / double(speeds.size()));
    return int(speeds.size());
}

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
    r.pathCount = NearPath(w.Particles(), x0, half, r.pathMedianSpeed, r.pathMeanAlong);
    t->TchEnd(prev, float((frames + 1) / w.hz), moved);
    static_cast<Figures&>(r) = After(w);
    float along = 0.f;
    NearPath(w.Particles(), x0, half, r.wakeMedianSpeed, along);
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

namespace feel {

// Left alone from the start at `hz` frames a second for `seconds`: the largest sound value and
// mean speed seen over the last second, and whether anything went non-finite or out of the grid.
struct AloneFigures {
    float latePeak = 0.f, lateMean = 0.f;  // over the last second
    float firstPeak = 0.f;                 // largest sound value over the first 3 s
    int nan = 0;
    bool inside = true;
};

inline void Check(FluidTestWorld& w, AloneFigures& r) {
    const FluidSnapshotStats s = w.Stats();
    r.nan += s.nan;
    const pf::Vec2 m = ScSizeM::MaxSimAreaHalf;
    if (s.bounds.x < -m.x || s.bounds.y < -m.y || s.bounds.z > m.x || s.bounds.w > m.y) r.inside = false;
}

inline AloneFigures Alone(const FluidWorldConfig& c, double seconds) {
    FluidTestWorld w(c);
    AloneFigures r;
    const int frames = std::max(1, w.Frames(seconds)), last = std::max(1, w.Frames(1.0));
    for (int f = 0; f < frames; ++f) {
        w.Run(1);
        const float peak = PeakSound(w);
        if (f < w.Frames(3.0)) r.firstPeak = std::max(r.firstPeak, peak);
        if (f >= frames - last) {
            const FluidSnapshotStats s = w.Stats();
            r.latePeak = std::max(r.latePeak, s.peak_sound);
            r.lateMean = std::max(r.lateMean, s.mean_speed);
        }
        if (f % 10 == 0 || f == frames - 1) Check(w, r);
    }
    return r;
}

// A settled fluid (3 s at 60 Hz) is tapped, then one frame stalls for `stall` seconds; then 6 s at
// 60 Hz: the figures of those 6 s.
inline AloneFigures AfterStall(const FluidWorldConfig& c, double stall) {
    FluidTestWorld w(c);
    AloneFigures r;
    w.RunSeconds(3.0);
    Tap(w, {0.f, 0.f});
    w.SetHz(1.0 / stall);
    w.Run(1);
    Check(w, r);
    r.firstPeak = PeakSound(w);
    w.SetHz(60.0);
    for (int f = 0; f < w.Frames(6.0); ++f) {
        w.Run(1);
        if (f >= w.Frames(5.0)) {
            const FluidSnapshotStats s = w.Stats();
            r.latePeak = std::max(r.latePeak, s.peak_sound);
            r.lateMean = std::max(r.lateMean, s.mean_speed);
        }
        if (f % 10 == 0) Check(w, r);
    }
    return r;
}

// The device jerked sideways and back twice, after 3 s of settling: the reading jumps by 0.8 g
// within a 60th of a second (half as much again as the flow cap lets through), holds for a
// quarter of a second and jumps back. The mean speed averaged over that second, and the peak
// sound over it.
struct ShakeFigures {
    float meanSpeed = 0.f, peak = 0.f;
};
inline ShakeFigures Shake(const FluidWorldConfig& c) {
    FluidTestWorld w(c);
    const pf::Vec3 level{0.f, -0.7071f, -0.7071f};
    pf::VirtualDevice::SetTilt(level);
    w.RunSeconds(3.0);
    ShakeFigures r;
    const int frames = w.Frames(1.0);
    double sum = 0.0;
    for (int f = 1; f <= frames; ++f) {
        const double t = std::fmod(double(f) / w.hz, 0.5);  // up over the first 60th, down from 0.25 s
        const double x = t < 0.25 ? std::min(t * 60.0, 1.0) : std::max(1.0 - (t - 0.25) * 60.0, 0.0);
        pf::VirtualDevice::SetTilt(level + pf::Vec3(0.8f * float(x), 0.f, 0.f));
        w.Run(1);
        r.peak = std::max(r.peak, PeakSound(w));
        sum += w.Stats().mean_speed;
    }
    r.meanSpeed = float(sum / double(frames));
    return r;
}

// Particle counts in eight columns across the box's width: densest over sparsest (sparsest at
// least one particle).
inline float ColumnRatio(const std::vector<PtclDataStruct>& ps, pf::Vec2 half) {
    int cols[8] = {};
    for (const PtclDataStruct& p : ps) {
        const int k = std::clamp(int((p.pos.x + half.x) / (2.f * half.x) * 8.f), 0, 7);
        ++cols[k];
    }
    const auto [lo, hi] = std::minmax_element(std::begin(cols), std::end(cols));
    return float(*hi) / float(std::max(*lo, 1));
}

inline float MeanX(const std::vector<PtclDataStruct>& ps) {
    double x = 0.0;
    for (const PtclDataStruct& p : ps) x += p.pos.x;
    return ps.empty() ? 0.f : float(x / double(ps.size()));
}

// A sideways tilt of `g` held for 2 s after 4 s of settling, then released: the largest column
// ratio while held, the mean x at that moment, and the mean x's lowest value within 2 s of the
// release (the fluid swinging back past the middle has a sign opposite to where it pooled).
struct PoolFigures {
    float ratio = 0.f, pooledX = 0.f, backX = 0.f;
};
inline PoolFigures Pool(const FluidWorldConfig& c, float g) {
    FluidTestWorld w(c);
    const pf::Vec3 level{0.f, -0.7071f, -0.7071f};
    pf::VirtualDevice::SetTilt(level);
    w.RunSeconds(4.0);
    pf::VirtualDevice::SetTilt(level + pf::Vec3(g, 0.f, 0.f));
    PoolFigures r;
    for (int f = 0; f < w.Frames(2.0); ++f) {
        w.Run(1);
        const auto ps = w.Particles();
        const float ratio = ColumnRatio(ps, ScSizeM::SimAreaHalf);
        if (ratio > r.ratio) {
            r.ratio = ratio;
            r.pooledX = MeanX(ps);
        }
    }
    pf::VirtualDevice::SetTilt(level);
    r.backX = r.pooledX;
    const float sign = r.pooledX >= 0.f ? 1.f : -1.f;
    for (int f = 0; f < w.Frames(2.0); ++f) {
        w.Run(1);
        r.backX = sign * std::min(sign * r.backX, sign * MeanX(w.Particles()));
    }
    return r;
}

// How far a centre tap's front travels: the farthest ring (1 unit wide, around the tap) in which at
// least a tenth of the particles move faster than `speed`, over the 3 s after the tap, with the
// fluid settled for `settle` seconds before.
inline float TapReach(FluidTestWorld& w, double settle, float speed) {
    w.RunSeconds(settle);
    Tap(w, {0.f, 0.f});
    float reach = 0.f;
    for (int f = 0; f < w.Frames(3.0); ++f) {
        w.Run(1);
        int all[64] = {}, fast[64] = {};
        for (const PtclDataStruct& p : w.Particles()) {
            const int ring = std::min(int(glm::length(p.pos)), 63);
            ++all[ring];
            if (glm::length(p.velocity) > speed) ++fast[ring];
        }
        for (int k = 63; k >= 0; --k) {
            if (all[k] >= 10 && fast[k] * 10 >= all[k]) {
                reach = std::max(reach, float(k + 1));
                break;
            }
        }
    }
    return reach;
}

// Seconds after `w`'s current moment until the peak sound stays at or below 0.3 (checked every
// tenth of a second, up to `limit`); -1 if it never does.
inline float QuietTime(FluidTestWorld& w, double limit) {
    const int step = std::max(1, w.Frames(0.1));
    for (int f = step; f <= w.Frames(limit); f += step) {
        w.Run(step);
        if (w.Stats().peak_sound <= 0.3f) return float(f / w.hz);
    }
    return -1.f;
}

// The band centres of a divided look, in material order, along the long axis (portrait: y).
inline bool BandsInOrder(const std::vector<PtclDataStruct>& ps, int mats, bool landscape) {
    std::vector<double> sum(size_t(mats), 0.0);
    std::vector<int> cnt(size_t(mats), 0);
    for (const PtclDataStruct& p : ps) {
        if (p.matIdx < 0 || p.matIdx >= mats) continue;
        sum[size_t(p.matIdx)] += landscape ? p.pos.x : -p.pos.y;
        ++cnt[size_t(p.matIdx)];
    }
    for (int m = 1; m < mats; ++m)
        if (!cnt[size_t(m)] || !cnt[size_t(m - 1)] ||
            !(sum[size_t(m)] / cnt[size_t(m)] > sum[size_t(m - 1)] / cnt[size_t(m - 1)]))
            return false;
    return true;
}

}  // namespace feel
