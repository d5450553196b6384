/*
 * Rolls a random chance on each frame update and, on a hit, adds a touch at a random screen
 * position. The frequency lives in the preferences record, or in the static fallback without one,
 * and its sign decides whether onUpdate is subscribed.
 */
#include "fluid/auto_tap_ctrler.h"

#include "core/frame_time_h.h"
#include "core/update_m.h"
#include "data/prefs_m.h"
#include "fluid/ptcl_tch_ctrler.h"
#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "screen/sc_size_m.h"

#include <cmath>

namespace {

float frequency() {
    PrefsM* p = PrefsM::ST();
    const float f = (p && p->Dat) ? p->Dat->AutoTapFrequency : AutoTapCtrler::s_fallbackFrequency;
    // A NaN or infinite stored value counts as off.
    return std::isfinite(f) ? f : 0.f;
}

void storeFrequency(float v) {
    if (PrefsM* p = PrefsM::ST(); p && p->Dat)
        p->Dat->AutoTapFrequency = v;
    else
        AutoTapCtrler::s_fallbackFrequency = v;
}

}  // namespace

float AutoTapCtrler::GetSliderVal(int32_t) {
    return frequency();
}

void AutoTapCtrler::SetSliderVal(int32_t, float v) {
    // Acts only on a change between off and on: 0 to 3 subscribes, 3 to 5 leaves the subscription
    // alone. It needs the old frequency, so the new one is stored last.
    if ((frequency() > 0.f) != (v > 0.f)) {
        if (v > 0.f)
            UpdateM::AddUpdate(HCallback<>(this, &AutoTapCtrler::onUpdate));
        else
            UpdateM::RemUpdate(HCallback<>(this, &AutoTapCtrler::onUpdate));
    }
    storeFrequency(v);
}

void AutoTapCtrler::OnEnable() {
    if (frequency() > 0.f) UpdateM::AddUpdate(HCallback<>(this, &AutoTapCtrler::onUpdate));
}

void AutoTapCtrler::OnDisable() {
    UpdateM::RemUpdate(HCallback<>(this, &AutoTapCtrler::onUpdate));
}

void AutoTapCtrler::onUpdate() {
    // The odds are per 60th of a second, so the taps per second do not follow the frame rate.
    const float odds = frequency() * 0.1f * FrameTimeH::RefFrames(pf::Time::unscaledDeltaTime());
    // Written as a negation so that NaN odds also mean no tap. A frequency of 5 gives odds of 0.5
    // per 60th of a second.
    if (!(pf::Random::Value() < odds)) return;
    // Braces evaluate left to right, so x is always drawn before y and a seeded run repeats.
    const pf::Vec2 px{pf::Random::Value() * ScSizeM::ScrnW, pf::Random::Value() * ScSizeM::ScrnH};
    const pf::Vec2 pos = ScSizeM::ScrnPosToWldPos(px);
    const float r = pf::Random::Range(0.55f, 0.65f);
    if (PtclTchCtrler* t = PtclTchCtrler::ST()) t->AddData(pos, r * 0.8f, r * 20.f);
}
