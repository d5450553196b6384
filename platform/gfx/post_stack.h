#pragma once
// PostStack: the active post-processing profiles and their blend, the values in force for a
// frame. Blending starts from neutral values (no bloom, no vignette, no colour change, unit
// gain) and walks the profiles in the order they were added: for every effect a profile
// carries and has active, each value moves towards the profile's by the profile's weight
// (0..1). A profile of weight 1 therefore overrides what came before it.
// Custom effects blend per float parameter by name, starting from the defaults registered
// for that effect (0 for a parameter without a default).
// Profiles are shared with their owners; the stack only reads them when blending.
#include "platform/gfx/post_profile.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

struct BlendedPost {
    BloomSettings bloom{false, false, 0.9f, 0.f, 0.7f};
    VignetteSettings vignette{false, false, 0.f, {0, 0, 0, 1}};
    ColorAdjustmentsSettings colorAdjustments{false, false};
    LiftGammaGainSettings liftGammaGain{false, false};
    std::vector<CustomEffectSettings> custom;

    const CustomEffectSettings* FindCustom(std::string_view effect) const;
    bool bloomOn() const { return bloom.active && bloom.intensity > 0.f; }
    bool vignetteOn() const { return vignette.active && vignette.intensity > 0.f; }
    bool colorAdjustmentsOn() const;
    bool liftGammaGainOn() const;
};

class PostStack {
public:
    void AddProfile(std::shared_ptr<PostProfile> p);  // adding one already present does nothing
    void RemoveProfile(const PostProfile* p);
    void Clear() { _profiles.clear(); }
    const std::vector<std::shared_ptr<PostProfile>>& profiles() const { return _profiles; }

    void SetCustomDefaults(std::string effect, std::vector<std::pair<std::string, float>> floats);
    BlendedPost Blend() const;

private:
    std::vector<std::shared_ptr<PostProfile>> _profiles;
    std::vector<CustomEffectSettings> _customDefaults;
};

}  // namespace pf
