/*
 * Turns the gaps between successive OnFrame calls into histograms, from which AddTo takes medians
 * and 99th percentiles for the JSON. Each gap goes into both the whole-run and the settled
 * histogram, and a change of the applied quality set empties only the settled one.
 */
#include "render/frame_time_stats.h"

#include "fluid/fluid_stats.h"
#include "platform/gfx/render_pipeline.h"
#include "render/quality_m.h"
#include "render/render_setup.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

void FrameTimeStats::OnFrame() {
    const auto now = std::chrono::steady_clock::now();
    if (_seen == 0) _start = now;
    // With SKIP_FRAMES at 10, the eleventh call adds the first gap, so _last is set by then.
    if (++_seen > SKIP_FRAMES) {
        const double ms = std::chrono::duration<double, std::milli>(now - _last).count();
        _ms.Add(ms);
        _settledMs.Add(ms);
    }
    _last = now;
    // The first set seen also enters here, since _lastSet starts at -1: it restarts the settled
    // figures but does not count as a change.
    if (const QualityM* q = QualityM::ST(); q && q->appliedSet() != _lastSet) {
        // The frame just timed changed the set part-way through: count from the next one.
        if (_lastSet >= 0) ++_changes;
        _lastSet = q->appliedSet();
        _settledMs.Clear();
        _settledAfterS = std::chrono::duration<double>(now - _start).count();
    }
    // The pipeline goes before the figures are printed: remember its last scale.
    if (const pf::RenderPipeline* pipe = RenderRuntime::ActivePipeline()) {
        _renderScale = pipe->renderScale();
        const RenderRuntime* rt = RenderRuntime::Active();
        // An engine frame may render nothing; without this test the previous draw and show times
        // would be counted again.
        if (rt && pipe->framesRendered() != _rendered) {
            _rendered = pipe->framesRendered();
            if (_seen > SKIP_FRAMES) {
                _drawMs.Add(rt->lastDrawMs());
                _showMs.Add(rt->lastShowMs());
            }
        }
    }
}

double FrameTimeStats::medianMs() const {
    return _ms.Quantile(0.5);
}
double FrameTimeStats::p99Ms() const {
    return _ms.Quantile(0.99);
}

void FrameTimeStats::AddTo(nlohmann::ordered_json& out) const {
    auto round2 = [](double v) { return std::round(v * 100.0) / 100.0; };
    out["frame_ms_median"] = round2(medianMs());
    out["frame_ms_p99"] = round2(p99Ms());
    out["frames_timed"] = measured();
    if (_rendered > 0) out["frames_drawn"] = _rendered;
    // Both histograms are filled together, so one count answers for both.
    if (_drawMs.count()) {
        out["draw_ms_median"] = round2(_drawMs.Quantile(0.5));
        out["show_ms_median"] = round2(_showMs.Quantile(0.5));
    }
    if (_renderScale > 0.f) out["render_scale"] = std::round(_renderScale * 1000.f) / 1000.f;
    if (QualityM* q = QualityM::ST()) out["draw_quality_set"] = q->appliedSet();
    // Still -1 when no quality manager was seen, and then the settled figures are left out.
    if (_lastSet < 0) return;
    out["settled_set"] = _lastSet;
    out["settled_ms_median"] = round2(_settledMs.Quantile(0.5));
    out["settled_ms_p99"] = round2(_settledMs.Quantile(0.99));
    out["settled_frames"] = _settledMs.count();
    out["settled_after_s"] = round2(_settledAfterS);
    out["quality_changes"] = _changes;
}
