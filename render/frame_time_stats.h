#pragma once
// Frame times of a run as `--stats` prints them: the wall-clock time from one engine frame to the
// next (simulation, drawing, showing the window and any pacing wait), with the median and the
// 99th percentile, and the draw quality in force at the end. Of the rendered frames also the
// main thread's share: drawing (draw_ms_median) and showing the frame before (show_ms_median,
// where a window waits for the GL). The first frames (start-up, shader compiles) are left out.
// The same figures are kept for the frames since the draw quality last changed ("settled"),
// which is what an automatic quality is judged by. The times are counted in histograms of a
// fixed size, so a run of hours holds as much as a run of seconds. Main thread only.
#include "core/time_histogram.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>

class FrameTimeStats {
public:
    static constexpr int SKIP_FRAMES = 10;

    // Call once per engine frame, after it ran.
    void OnFrame();
    int measured() const { return int(_ms.count()); }
    double medianMs() const;
    double p99Ms() const;
    // Adds frame_ms_median, frame_ms_p99, frames_timed, frames_drawn, draw_ms_median, show_ms_median
    // (when frames were drawn), render_scale, draw_quality_set and, with a quality manager,
    // settled_set, settled_ms_median, settled_ms_p99, settled_frames, settled_after_s (seconds
    // from the start to the last change) and quality_changes.
    void AddTo(nlohmann::ordered_json& out) const;

private:
    TimeHistogram _ms, _drawMs, _showMs;
    TimeHistogram _settledMs;  // the frames since the quality last changed
    uint64_t _rendered = 0;    // the pipeline's rendered frames at the last call
    int _lastSet = -1;
    int _changes = 0;
    double _settledAfterS = 0.0;
    std::chrono::steady_clock::time_point _start{};
    std::chrono::steady_clock::time_point _last{};
    int _seen = 0;
    float _renderScale = 0.f;  // 0: no pipeline seen
};
