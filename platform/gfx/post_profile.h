#pragma once
// A post-processing profile: the effect settings that one look asks for. The renderer blends the
// active profiles into the values in force for a frame. An effect that a profile does not carry
// (has == false) is left to the others; code that writes a profile skips missing effects.
#include "platform/base/types.h"

#include <string>
#include <vector>

namespace pf {

struct BloomSettings {
    bool has = true;
    bool active = true;
    float threshold = 0.9f;
    float intensity = 0.f;
    float scatter = 0.7f;
};

struct VignetteSettings {
    bool has = true;
    bool active = true;
    float intensity = 0.f;
    Rgba color{0, 0, 0, 1};
};

struct ColorAdjustmentsSettings {
    bool has = true;
    bool active = true;
    float postExposure = 0.f;  // EV stops
    float contrast = 0.f;      // -100 .. 100
    float hueShift = 0.f;      // -180 .. 180 degrees
    float saturation = 0.f;    // -100 .. 100
};

struct LiftGammaGainSettings {
    bool has = true;
    bool active = true;
    Vec4 lift{1, 1, 1, 0};
    Vec4 gamma{1, 1, 1, 0};
    Vec4 gain{1, 1, 1, 0};  // rgb tint, w offset
};

// A custom effect entry: named float parameters (at most one entry per name in a profile).
struct CustomEffectSettings {
    std::string name;
    bool active = true;
    std::vector<std::pair<std::string, float>> floats;
};

struct PostProfile {
    float weight = 1.f;
    BloomSettings bloom;
    VignetteSettings vignette;
    ColorAdjustmentsSettings colorAdjustments;
    LiftGammaGainSettings liftGammaGain;
    std::vector<CustomEffectSettings> custom;
};

}  // namespace pf
