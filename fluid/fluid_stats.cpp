/*
 * Measures a run in two ways: OnFrame gathers solver step times while the run goes on, and
 * Snapshot reads the particles and sound values back once and reduces them to figures. ToJson
 * joins both into one line, taking a new snapshot on each call. The reducing functions work on
 * plain spans and need no solver.
 */
#include "fluid/fluid_stats.h"

#include "fluid/fluid_sph.h"
#include "screen/sc_size_m.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

bool finite2(pf::Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

float CoverageOf(std::span<const PtclDataStruct> ptcls, pf::Vec2 boxHalf) {
    // The negated comparisons also turn away a NaN box size.
    if (ptcls.empty() || !(boxHalf.x > 0.f) || !(boxHalf.y > 0.f)) return 0.f;
    std::array<int, 64> cells{};
    int counted = 0;
    for (const PtclDataStruct& p : ptcls) {
        // Converting a NaN to a cell index would be undefined, so such particles count neither in
        // a cell nor in the mean.
        if (!finite2(p.pos)) continue;
        const float u = (p.pos.x + boxHalf.x) / (2.f * boxHalf.x),
                    v = (p.pos.y + boxHalf.y) / (2.f * boxHalf.y);
        // A particle exactly on the right wall has u = 1 and would land in column 8; the clamp
        // puts it in column 7, and particles outside the box in the nearest edge cell.
        const int cx = std::clamp(int(std::floor(u * 8.f)), 0, 7),
                  cy = std::clamp(int(std::floor(v * 8.f)), 0, 7);
        ++cells[size_t(cy * 8 + cx)];
        ++counted;
    }
    // With 8192 counted particles the mean is 128 per cell, so a cell needs 64 to count as full.
    const float half = 0.5f * float(counted) / 64.f;
    int full = 0;
    for (int c : cells) full += float(c) >= half ? 1 : 0;
    // With nothing counted the threshold is 0 and all 64 cells would pass, so that case is
    // answered with 0.
    return counted ? float(full) / 64.f : 0.f;
}

FluidSnapshotStats ComputeFluidStats(std::span<const PtclDataStruct> ptcls, std::span<const float> sound,
                                     pf::Vec2 boxHalf) {
    FluidSnapshotStats s;
    s.particles = int(ptcls.size());
    const float inf = std::numeric_limits<float>::infinity();
    // Starts inside out, so the first finite position sets both corners.
    pf::Vec4 b{inf, inf, -inf, -inf};
    double speed = 0;
    int moving = 0;
    for (const PtclDataStruct& p : ptcls) {
        // Counts components, so one particle can add up to four.
        s.nan += int(!std::isfinite(p.pos.x)) + int(!std::isfinite(p.pos.y)) +
                 int(!std::isfinite(p.velocity.x)) + int(!std::isfinite(p.velocity.y));
        if (finite2(p.pos)) {
            b = {std::min(b.x, p.pos.x), std::min(b.y, p.pos.y), std::max(b.z, p.pos.x),
                 std::max(b.w, p.pos.y)};
        }
        if (finite2(p.velocity)) {
            speed += std::sqrt(double(p.velocity.x) * p.velocity.x + double(p.velocity.y) * p.velocity.y);
            // Counts particles with a finite velocity, those at rest included, as the divisor of
            // the mean.
            ++moving;
        }
    }
    s.bounds = ptcls.empty() ? pf::Vec4(0.f) : b;
    s.mean_speed = moving ? float(speed / moving) : 0.f;
    for (float v : sound) {
        if (!std::isfinite(v))
            ++s.nan;
        else
            s.peak_sound = std::max(s.peak_sound, v);
    }
    s.coverage = CoverageOf(ptcls, boxHalf);
    return s;
}

// Interpolates between neighbours: for 10, 20, 30, 40 and p = 0.5 the position is 1.5, giving 25.
// The values are taken by copy, so sorting leaves the caller's order alone.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const double pos = std::clamp(p, 0.0, 1.0) * double(v.size() - 1);
    const size_t lo = size_t(std::floor(pos)), hi = size_t(std::ceil(pos));
    return v[lo] + (v[hi] - v[lo]) * (pos - double(lo));
}

void FluidStatsCollector::OnFrame() {
    ++_frames;
    FluidSPH* f = FluidSPH::ST();
    // Frames in which the solver did not step add to the frame count but not to the timings, where
    // they would repeat an old value.
    if (f && f->steppedThisFrame()) _simMs.Add(f->lastStepMs());
}

FluidSnapshotStats FluidStatsCollector::Snapshot() const {
    FluidSPH* f = FluidSPH::ST();
    if (!f || !f->BufPtcl() || !f->BufPtcl()->IsValid()) return {};
    const std::vector<PtclDataStruct> ptcls = f->BufPtcl()->GetData<PtclDataStruct>();
    const std::vector<float> sound = f->BufForCPU() ? f->BufForCPU()->GetData<float>() : std::vector<float>{};
    return ComputeFluidStats(ptcls, sound, ScSizeM::SimAreaHalf);
}

std::string FluidStatsCollector::ToJson() const {
    const FluidSnapshotStats s = Snapshot();
    // The ordered type keeps the keys in the order they are set here.
    nlohmann::ordered_json j;
    const auto r3 = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    j["frames"] = _frames;
    j["particles"] = s.particles;
    j["sim_ms_median"] = r3(_simMs.Quantile(0.5));
    j["sim_ms_p95"] = r3(_simMs.Quantile(0.95));
    j["bounds"] = {r3(s.bounds.x), r3(s.bounds.y), r3(s.bounds.z), r3(s.bounds.w)};
    j["nan"] = s.nan;
    j["peak_sound"] = r3(s.peak_sound);
    j["mean_speed"] = r3(s.mean_speed);
    j["coverage"] = r3(s.coverage);
    return j.dump();
}
