#pragma once
// Easing curves: map the normalised time t in [0, 1] of one tween cycle to a progress value.
// Every curve gives 0 at t = 0 and 1 at t = 1; back and elastic overshoot in between.
// Pure functions, usable from any thread.
#include <cstdint>
#include <functional>

namespace pf::tw {

// clang-format off
enum class Ease : std::uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    Custom,  // set through Tween::SetEase(EaseFunction)
};
// clang-format on

// A custom curve: t in [0, 1] → progress. It should give 0 at 0 and 1 at 1, but is not forced to.
using EaseFunction = std::function<float(float t)>;

// Shape parameters: the overshoot of the back curves, the amplitude (below 1 counts as 1) and the
// period (in units of t) of the elastic ones. A period of 0 picks the usual value: 0.3, or 0.45
// for InOutElastic, whose two halves are each squeezed into half the time.
struct EaseShape {
    float overshoot = 1.70158f;
    float amplitude = 1.f;
    float period = 0.f;
};

// t is clamped to [0, 1]. Ease::Custom has no formula here and evaluates as Linear.
float Evaluate(Ease ease, float t, const EaseShape& shape = {});

const char* EaseName(Ease ease);

}  // namespace pf::tw
