#pragma once
// A post-processing profile: the effect settings that one look asks for. The renderer blends the
// active profiles into the values in force for a frame. An effect that a profile does not carry
// (has == false) is left to the others; code that writes a profile skips missing effects.
#include "platform/base/types.h"

#include <string>
#include <string_view>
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

    float Get(std::string_view param, float fallback = 0.f) const {
        for (const auto& [n, v] : floats)
            if (n == param) return v;
        return fallback;
    }
    void Set(std::string_view param, float v) {
        for (auto& [n, old] : floats)
            if (n == param) {
                old = v;
                return;
            }
        floats.emplace_back(std::string(param), v);
    }
};

struct PostProfile {
    float weight = 1.f;
    BloomSettings bloom;
    VignetteSettings vignette;
    ColorAdjustmentsSettings colorAdjustments;
    LiftGammaGainSettings liftGammaGain;
    std::vector<CustomEffectSettings> custom;

    CustomEffectSettings* FindCustom(std::string_view effect) {
        for (auto& c : custom)
            if (c.name == effect) return &c;
        return nullptr;
    }
    const CustomEffectSettings* FindCustom(std::string_view effect) const {
        return const_cast<PostProfile*>(this)->FindCustom(effect);
    }
    // The entry for `effect`, added (empty and active) when the profile has none.
    CustomEffectSettings& FindOrAddCustom(std::string_view effect) {
        if (auto* c = FindCustom(effect)) return *c;
        custom.push_back(CustomEffectSettings{std::string(effect)});
        return custom.back();
    }
};

}  // namespace pf
