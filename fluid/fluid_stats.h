#pragma once
// Figures of a headless run, printed by `--stats` as one JSON object:
//   frames, particles, sim_ms_median, sim_ms_p95 (wall time of the solver's frame step),
//   bounds [min x, min y, max x, max y] of the finite positions, nan (non-finite values among
//   positions, velocities and sound values), peak_sound (largest sound value of the last frame),
//   mean_speed, coverage (share of the 8 x 8 cells over the box holding at least half the mean
//   count). Main thread only; reading the particles back is synchronous and meant for the end of
//   a run or a test, never for the frame loop.
#include "core/time_histogram.h"
#include "fluid/ptcl_data.h"
#include "platform/base/types.h"

#include <span>
#include <string>
#include <vector>

struct FluidSnapshotStats {
    int particles = 0;
    pf::Vec4 bounds{0.f};  // min x, min y, max x, max y
    int nan = 0;
    float peak_sound = 0.f;
    float mean_speed = 0.f;
    float coverage = 0.f;
};

// `boxHalf` is the simulation box's half size; cells are an 8 x 8 grid over [-boxHalf, boxHalf].
FluidSnapshotStats ComputeFluidStats(std::span<const PtclDataStruct> ptcls, std::span<const float> sound,
                                     pf::Vec2 boxHalf);

// Share of the 8 x 8 cells over the box holding at least half the mean count, over the given
// particles only (for example one material).
float CoverageOf(std::span<const PtclDataStruct> ptcls, pf::Vec2 boxHalf);

class FluidStatsCollector {
public:
    // Call once per engine frame after it ran; records the solver's step time when it stepped.
    void OnFrame();
    // Reads the current particles and sound values from the solver (synchronous).
    FluidSnapshotStats Snapshot() const;
    int frames() const { return _frames; }
    std::string ToJson() const;  // one line

private:
    int _frames = 0;
    TimeHistogram _simMs;  // a fixed size however long the run
};

double Percentile(std::vector<double> values, double p);  // p in 0..1; 0 for no values
