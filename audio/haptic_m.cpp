/*
 * Passes haptic requests to the native plug-in after checking device support, the user's
 * preference and, for game impacts, the set of registered cancelers. Impacts with a delay go
 * through TwHelper, and all checks are made before the wait begins.
 */
#include "audio/haptic_m.h"

#include "core/tw_helper.h"
#include "data/prefs_m.h"
#include "platform/native/haptic_plugin.h"
#include "platform/scene/component.h"

namespace {

// Delayed taps share one id, so nothing else's kill-by-id can cancel them by accident.
constexpr int HAPTIC_DELAY_ID = 0x4A7C;

// Without a preferences object or its data, haptics count as switched on.
bool HapticPref() {
    PrefsM* p = PrefsM::ST();
    return !(p && p->Dat) || p->Dat->Haptic;
}

}  // namespace

bool HapticM::IsSupport() {
    // Asked again only when a device came or went, so a pad plugged in later rumbles.
    const uint32_t generation = pf::HapticDevicesGeneration();
    if (!_didSupportCheck || generation != _supportGeneration) {
        _isSupport = PL_Haptic_IsSupport();
        _didSupportCheck = true;
        _supportGeneration = generation;
    }
    return _isSupport;
}

bool HapticM::CanUse() {
    return IsSupport() && HapticPref();
}

void HapticM::AddCanceler(const pf::Component* c) {
    if (!c) return;
    s_cHash.insert(c->GetInstanceID());
    s_existCaceller = true;
}

// Removing a component that was not registered changes nothing; the flag drops only when the last
// canceler leaves.
void HapticM::RemCanceler(const pf::Component* c) {
    if (!c || s_cHash.erase(c->GetInstanceID()) == 0) return;
    if (s_cHash.empty()) s_existCaceller = false;
}

void HapticM::Selection() {
    if (CanUse()) PL_Haptic_Selection();
}

void HapticM::Notification(NType type) {
    if (CanUse()) PL_Haptic_Notification(int32_t(type));
}

void HapticM::impact(ImpactType type, bool isGame, float delay) {
    if (!CanUse() || (isGame && s_existCaceller)) return;
    const int32_t style = int32_t(type);
    // Written as a negation so that a NaN delay also fires at once.
    if (!(delay > 0.f)) {
        PL_Haptic_Impact(style);
        return;
    }
    TwHelper::DelayActRT(HAPTIC_DELAY_ID, delay, [style] { PL_Haptic_Impact(style); });
}

void HapticM::ImpactGmSwOn() {
    impact(ImpactType::Weak, true, 0.05f);
    impact(ImpactType::Medium, true, 0.3f);
}

void HapticM::ImpactUiLifeUp(float delay) {
    impact(ImpactType::Light, false, delay);
    impact(ImpactType::Medium, false, delay + 0.15f);
}

void HapticM::impactPw(float pw) {
    // The negated comparison rejects NaN together with strengths below 0.001, which would
    // otherwise fall through to Heavy.
    if (!CanUse() || !(pw >= 0.001f) || s_existCaceller) return;
    ImpactType t = ImpactType::Heavy;
    if (pw <= 0.25f)
        t = ImpactType::Weak;
    else if (pw <= 0.5f)
        t = ImpactType::Light;
    else if (pw <= 0.75f)
        t = ImpactType::Medium;
    PL_Haptic_Impact(int32_t(t));
}

void HapticM::ResetForTests() {
    // Clearing this flag alone forces a new support query, whatever generation is still stored.
    _didSupportCheck = false;
    _isSupport = false;
    s_cHash.clear();
    s_existCaceller = false;
}
