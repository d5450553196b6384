/*
 * Computes curve values from closed formulas, without any stored state. Evaluate clamps the time,
 * then picks a helper by enumerator; Mirror and Join derive the other variants from a one-argument
 * curve, while the elastic and back curves, which take shape parameters, are written out. EaseName
 * is separate and relies on the order of the enumerators.
 */
#include "platform/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pf::tw {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.f * kPi;

// Each "in" curve is written once; "out" mirrors it and "in-out" joins the two halves.
float Mirror(float (*in)(float), float t) {
    // Turns the curve by half a turn around (0.5, 0.5): with InQuad, t = 0.25 gives 1 - 0.75 *
    // 0.75 = 0.4375.
    return 1.f - in(1.f - t);
}
float Join(float (*in)(float), float t) {
    // Each half runs the whole "in" curve at double speed and half height. With InQuad, 0.25 gives
    // 0.125 and 0.75 gives 0.875; the halves meet at 0.5 because in(1) is 1.
    return t < 0.5f ? 0.5f * in(2.f * t) : 1.f - 0.5f * in(2.f - 2.f * t);
}

float InSine(float t) {
    return 1.f - std::cos(t * kPi * 0.5f);
}
float InQuad(float t) {
    return t * t;
}
float InCubic(float t) {
    return t * t * t;
}
float InQuart(float t) {
    return t * t * t * t;
}
float InQuint(float t) {
    return t * t * t * t * t;
}
// The plain exponential never reaches 0; pin the ends so every curve starts and stops exactly.
float InExpo(float t) {
    // Without the pin, t = 0 would give 2^-10, about 0.001. At t = 1 the exponent is 0, so the
    // result is exactly 1.
    return t <= 0.f ? 0.f : std::exp2(10.f * (t - 1.f));
}
float InCirc(float t) {
    // The max keeps the root's argument from going negative, which would give NaN, should t ever
    // exceed 1.
    return 1.f - std::sqrt(std::max(0.f, 1.f - t * t));
}

float OutBounce(float t) {
    // Four parabolas that meet at height 1. As n is d * d, the first reaches 1 at t = 1/d. The
    // second is centred on 1.5/d with half-width 0.5/d, so it rises 0.25 above its low point of
    // 0.75; the later arcs follow the same rule. Changing one constant alone breaks the joins.
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
float InBounce(float t) {
    return 1.f - OutBounce(1.f - t);
}

float InBack(float t, float s) {
    // Negative while t is below s / (s + 1). With s = 1.70158 that is up to about 0.63, with a
    // lowest value near -0.1; at t = 1 the result is 1 for any s.
    return t * t * ((s + 1.f) * t - s);
}

// The elastic curves oscillate around their end with a decaying exponential envelope.
float ElasticPhase(float amplitude, float period) {
    // Picks the shift s for which amplitude * sin(s * 2π / period) is 1, so the wave meets the
    // curve's end. Amplitude 2 and period 0.3 give 0.3 / 12 = 0.025. The first branch keeps asin
    // away from arguments above 1.
    return amplitude <= 1.f ? period / 4.f : period / kTwoPi * std::asin(1.f / amplitude);
}
float InElastic(float t, float a, float p) {
    // The envelope is still 2^-10 at this end, so the formula alone would not start at exactly 0.
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    a = std::max(a, 1.f);
    const float s = ElasticPhase(a, p);
    const float u = t - 1.f;
    return -(a * std::exp2(10.f * u) * std::sin((u - s) * kTwoPi / p));
}
float OutElastic(float t, float a, float p) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    a = std::max(a, 1.f);
    const float s = ElasticPhase(a, p);
    return a * std::exp2(-10.f * t) * std::sin((t - s) * kTwoPi / p) + 1.f;
}
float InOutElastic(float t, float a, float p) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    a = std::max(a, 1.f);
    const float s = ElasticPhase(a, p);
    // u runs from -1 to 1, and the envelope peaks at u = 0. There wave is -1, so both branches
    // give 0.5 and the halves join.
    const float u = 2.f * t - 1.f;
    const float wave = a * std::sin((u - s) * kTwoPi / p);
    return u < 0.f ? -0.5f * std::exp2(10.f * u) * wave : 0.5f * std::exp2(-10.f * u) * wave + 1.f;
}

}  // namespace

float Evaluate(Ease ease, float t, const EaseShape& shape) {
    t = std::clamp(t, 0.f, 1.f);
    const float s = shape.overshoot;
    const float a = shape.amplitude;
    switch (ease) {
        case Ease::Linear:
        case Ease::Custom:
            return t;
        case Ease::InSine:
            return InSine(t);
        case Ease::OutSine:
            return Mirror(InSine, t);
        case Ease::InOutSine:
            return Join(InSine, t);
        case Ease::InQuad:
            return InQuad(t);
        case Ease::OutQuad:
            return Mirror(InQuad, t);
        case Ease::InOutQuad:
            return Join(InQuad, t);
        case Ease::InCubic:
            return InCubic(t);
        case Ease::OutCubic:
            return Mirror(InCubic, t);
        case Ease::InOutCubic:
            return Join(InCubic, t);
        case Ease::InQuart:
            return InQuart(t);
        case Ease::OutQuart:
            return Mirror(InQuart, t);
        case Ease::InOutQuart:
            return Join(InQuart, t);
        case Ease::InQuint:
            return InQuint(t);
        case Ease::OutQuint:
            return Mirror(InQuint, t);
        case Ease::InOutQuint:
            return Join(InQuint, t);
        case Ease::InExpo:
            return InExpo(t);
        case Ease::OutExpo:
            return Mirror(InExpo, t);
        case Ease::InOutExpo:
            return Join(InExpo, t);
        case Ease::InCirc:
            return InCirc(t);
        case Ease::OutCirc:
            return Mirror(InCirc, t);
        case Ease::InOutCirc:
            return Join(InCirc, t);
        case Ease::InElastic:
            // The formulas divide by the period, so zero and negative ones are replaced before the
            // call.
            return InElastic(t, a, shape.period > 0.f ? shape.period : 0.3f);
        case Ease::OutElastic:
            return OutElastic(t, a, shape.period > 0.f ? shape.period : 0.3f);
        case Ease::InOutElastic:
            return InOutElastic(t, a, shape.period > 0.f ? shape.period : 0.45f);
        case Ease::InBack:
            return InBack(t, s);
        case Ease::OutBack:
            // Mirror and Join accept one-argument functions only, so the back curves, which also
            // need s, spell out the same formulas.
            return 1.f - InBack(1.f - t, s);
        case Ease::InOutBack: {
            // Join's halving would also halve the dip. The larger s2, about 2.595 for the default
            // overshoot, dips to about -0.2, which halves to about -0.1, as in InBack.
            const float s2 = s * 1.525f;
            return t < 0.5f ? 0.5f * InBack(2.f * t, s2) : 1.f - 0.5f * InBack(2.f - 2.f * t, s2);
        }
        case Ease::InBounce:
            return InBounce(t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return Join(InBounce, t);
    }
    // Reached only by a value that is not an enumerator.
    return t;
}

const char* EaseName(Ease ease) {
    // Indexed by the enumerator's value, so this table must change in step with the order of Ease.
    static constexpr const char* kNames[] = {
        "Linear",    "InSine",     "OutSine",     "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
        "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
        "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
        "InOutCirc", "InElastic",  "OutElastic",  "InOutElastic", "InBack",    "OutBack",    "InOutBack",
        "InBounce",  "OutBounce",  "InOutBounce", "Custom",
    };
    const auto i = static_cast<unsigned>(ease);
    return i < std::size(kNames) ? kNames[i] : "?";
}

}  // namespace pf::tw
