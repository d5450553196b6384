#pragma once
// FrameTimeH: the app's per-frame figures (touch strengths, the tilt push, the automatic tapper's
// odds) were tuned at 60 frames per second. These helpers say how much of such a reference frame
// a frame stands for, so that the same motion comes out at any frame rate.
//
// A ratio within 0.01 % of 1 is exactly 1: the reference rate keeps its figures to the bit,
// whatever rounding the clock's step went through.
#include <cmath>

namespace FrameTimeH {

inline constexpr float REF_FRAME_TIME = 1.f / 60.f;

// a / b, snapped to exactly 1 near it; 0 when either is not a positive finite number.
inline float Ratio(float a, float b) {
    if (!(a > 0.f) || !(b > 0.f) || !std::isfinite(a) || !std::isfinite(b)) return 0.f;
    const float r = a / b;
    return std::fabs(r - 1.f) < 1.0e-4f ? 1.f : r;
}

// How many reference frames a frame of `dt` seconds is; a frame of unknown length (0, negative or
// not finite, as before the first frame) counts as one.
inline float RefFrames(float dt) {
    return dt > 0.f && std::isfinite(dt) ? Ratio(dt, REF_FRAME_TIME) : 1.f;
}

}  // namespace FrameTimeH
