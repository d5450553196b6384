/*
 * Folds the active profiles into one BlendedPost and tells whether the colour effects in it would
 * change anything. Blend builds a fresh result on each call and alters neither the profiles nor
 * the stack, so an edit to a shared profile shows at the next call. Each profile mixes into what
 * the earlier ones left, so the order of AddProfile calls matters. Custom defaults are stored
 * apart from the profiles and seed an effect when a profile first brings it in.
 */
#include "platform/gfx/post_stack.h"

#include <algorithm>

namespace pf {

namespace {
float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}
Vec4 Mix(Vec4 a, Vec4 b, float t) {
    return a + (b - a) * t;
}
}  // namespace

// In a result of Blend, null means no profile with a weight above 0 had the effect active;
// registered defaults alone do not make it appear.
const CustomEffectSettings* BlendedPost::FindCustom(std::string_view effect) const {
    for (const auto& c : custom)
        if (c.name == effect) return &c;
    return nullptr;
}

bool BlendedPost::colorAdjustmentsOn() const {
    const auto& c = colorAdjustments;
    return c.active &&
           (c.postExposure != 0.f || c.contrast != 0.f || c.hueShift != 0.f || c.saturation != 0.f);
}

bool BlendedPost::liftGammaGainOn() const {
    const auto& l = liftGammaGain;
    const Vec4 neutral{1, 1, 1, 0};
    // Exact comparison is enough here: mixing neutral towards neutral gives 1 + (1 - 1) * t, which
    // is exactly 1.
    return l.active && (l.lift != neutral || l.gamma != neutral || l.gain != neutral);
}

void PostStack::AddProfile(std::shared_ptr<PostProfile> p) {
    // Presence goes by pointer, so two separate profiles with equal settings both stay and both
    // blend.
    if (!p || std::find(_profiles.begin(), _profiles.end(), p) != _profiles.end()) return;
    _profiles.push_back(std::move(p));
}

void PostStack::RemoveProfile(const PostProfile* p) {
    std::erase_if(_profiles, [p](const auto& q) { return q.get() == p; });
}

void PostStack::SetCustomDefaults(std::string effect, std::vector<std::pair<std::string, float>> floats) {
    for (auto& d : _customDefaults)
        if (d.name == effect) {
            // A second call for the same effect replaces its whole list; parameters missing from
            // the new list lose their default.
            d.floats = std::move(floats);
            return;
        }
    _customDefaults.push_back(CustomEffectSettings{std::move(effect), true, std::move(floats)});
}

BlendedPost PostStack::Blend() const {
    BlendedPost out;
    for (const auto& prof : _profiles) {
        const float w = std::clamp(prof->weight, 0.f, 1.f);
        if (w <= 0.f) continue;
        if (const auto& b = prof->bloom; b.has && b.active) {
            out.bloom.has = out.bloom.active = true;
            out.bloom.threshold = Mix(out.bloom.threshold, b.threshold, w);
            // Two profiles of weight 0.5 that both ask for intensity 1 give 0.5, then 0.75.
            out.bloom.intensity = Mix(out.bloom.intensity, b.intensity, w);
            out.bloom.scatter = Mix(out.bloom.scatter, b.scatter, w);
        }
        if (const auto& v = prof->vignette; v.has && v.active) {
            out.vignette.has = out.vignette.active = true;
            out.vignette.intensity = Mix(out.vignette.intensity, v.intensity, w);
            out.vignette.color = Mix(out.vignette.color, v.color, w);
        }
        if (const auto& c = prof->colorAdjustments; c.has && c.active) {
            auto& o = out.colorAdjustments;
            o.has = o.active = true;
            o.postExposure = Mix(o.postExposure, c.postExposure, w);
            o.contrast = Mix(o.contrast, c.contrast, w);
            o.hueShift = Mix(o.hueShift, c.hueShift, w);
            o.saturation = Mix(o.saturation, c.saturation, w);
        }
        if (const auto& l = prof->liftGammaGain; l.has && l.active) {
            auto& o = out.liftGammaGain;
            o.has = o.active = true;
            o.lift = Mix(o.lift, l.lift, w);
            o.gamma = Mix(o.gamma, l.gamma, w);
            o.gain = Mix(o.gain, l.gain, w);
        }
        for (const auto& c : prof->custom) {
            if (!c.active) continue;
            CustomEffectSettings* dst = nullptr;
            for (auto& e : out.custom)
                if (e.name == c.name) dst = &e;
            if (!dst) {
                out.custom.push_back(CustomEffectSettings{c.name, true, {}});
                dst = &out.custom.back();
                for (const auto& d : _customDefaults)
                    if (d.name == c.name) dst->floats = d.floats;
            }
            // With a default of 2, a profile value of 4 at weight 0.25 gives 2.5; without a
            // default it gives 1.
            for (const auto& [param, value] : c.floats) dst->Set(param, Mix(dst->Get(param, 0.f), value, w));
        }
    }
    return out;
}

}  // namespace pf
