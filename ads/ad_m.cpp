#include "ads/ad_m.h"

#include "audio/sound_vol_m.h"
#include "core/pause_m.h"
#include "platform/scene/time.h"

#include <algorithm>

void AdM::Init() {
    s_isInited = true;
}

void AdM::HoldBackIStitial(float seconds) {
    if (!(seconds > 0.f)) return;
    s_holdBackUntil = std::max(s_holdBackUntil, pf::Time::realtimeSinceStartupAsDouble() + seconds);
}

bool AdM::IsHeldBack() {
    return pf::Time::realtimeSinceStartupAsDouble() < s_holdBackUntil;
}

// Without an SDK there is no advert to follow a menu close or a look change.
void AdM::NotifyMenuClosedByBtn() {
}
void AdM::NotifyChangedLook() {
}

void AdM::OnIStitialOpening() {
    if (_isShowing) return;
    _isShowing = true;
    setVolAD(0.f);
    PauseM::AddRequester(this);
}

void AdM::OnIStitialClosed() {
    if (!_isShowing) return;
    _isShowing = false;
    PauseM::RemoveRequester(this);
    setVolAD(1.f);
}

void AdM::Destroyed_Ston() {
    // An advert cannot outlive its manager: never leave the app paused or muted behind it.
    OnIStitialClosed();
}

void AdM::setVolAD(float v) {
    if (SoundVolM* vol = SoundVolM::ST()) vol->SetVolAD(v);
}

void AdM::ResetForTests() {
    s_isInited = false;
    s_holdBackUntil = 0;
}
