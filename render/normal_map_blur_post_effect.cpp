/*
 * Converts between the named float parameters of a custom effect entry and a typed struct, and
 * registers the values that blending starts from. The fallbacks in From match those defaults, so a
 * missing parameter reads as no blur.
 */
#include "render/normal_map_blur_post_effect.h"

#include "platform/gfx/post_stack.h"

NormalMapBlurPostEffect NormalMapBlurPostEffect::From(const pf::CustomEffectSettings& s) {
    NormalMapBlurPostEffect e;
    e.blurAmt = s.Get(k_BlurAmtParam, 0.f);
    e.NormalMapSz = s.Get(k_NormalMapSzParam, 1.f);
    return e;
}

void NormalMapBlurPostEffect::WriteTo(pf::CustomEffectSettings& s) const {
    s.Set(k_BlurAmtParam, blurAmt);
    s.Set(k_NormalMapSzParam, NormalMapSz);
}

pf::CustomEffectSettings& NormalMapBlurPostEffect::FindOrAdd(pf::PostProfile& profile) {
    pf::CustomEffectSettings& s = profile.FindOrAddCustom(k_Name);
    // Switches an existing entry back on as well, not just a new one.
    s.active = true;
    return s;
}

void NormalMapBlurPostEffect::RegisterDefaults(pf::PostStack& stack) {
    stack.SetCustomDefaults(k_Name, {{k_BlurAmtParam, 0.f}, {k_NormalMapSzParam, 1.f}});
}
