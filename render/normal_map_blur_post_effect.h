#pragma once
// NormalMapBlurPostEffect: the custom post-processing entry of the frosted-glass blur. A profile
// carries it as the custom effect named k_Name with the float parameters "blurAmt" (0 = off) and
// "NormalMapSz" (tile size on screen, 1 = the normal default); the stack blends it like the
// built-in effects, from the defaults that RegisterDefaults gives it. This type is the typed
// view of such an entry. It is active only while blurAmt > 0, and it is never compatible with
// tile-based rendering (it reads the whole finished scene).
#include "platform/gfx/post_profile.h"

namespace pf {
class PostStack;
}

struct NormalMapBlurPostEffect {
    static constexpr const char* k_Name = "NormalMapBlur";
    static constexpr const char* k_BlurAmtParam = "blurAmt";
    static constexpr const char* k_NormalMapSzParam = "NormalMapSz";

    float blurAmt = 0.f;
    float NormalMapSz = 1.f;

    bool IsActive() const { return blurAmt > 0.f; }
    static constexpr bool IsTileCompatible() { return false; }

    static NormalMapBlurPostEffect From(const pf::CustomEffectSettings& s);
    void WriteTo(pf::CustomEffectSettings& s) const;

    // The profile's entry, added (active) when it has none.
    static pf::CustomEffectSettings& FindOrAdd(pf::PostProfile& profile);
    // Makes the stack blend this effect from blurAmt 0 and NormalMapSz 1.
    static void RegisterDefaults(pf::PostStack& stack);
};
