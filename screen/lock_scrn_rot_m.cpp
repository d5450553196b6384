/*
 * Moves the platform between holding one orientation and following the device, driven by a set of
 * instance ids: the first id added opens rotation, and removing the last one closes it. Both
 * switches fix the orientation, rewrite the four autorotate flags and then return to AutoRotation,
 * where those flags decide which turns can follow.
 */
#include "screen/lock_scrn_rot_m.h"

#include "core/pause_m.h"
#include "platform/device/orientation.h"
#include "platform/device/screen.h"
#include "screen/gyro_m.h"
#include "screen/sc_size_m.h"

#include <cstdlib>

void LockScrnRotM::AddCanceler(const pf::Component* c) {
    if (!c) return;
    if (s_cHash.empty()) allowScreenRotation();
    s_cHash.insert(c->GetInstanceID());
}

void LockScrnRotM::RemCanceler(const pf::Component* c) {
    if (!c) return;
    // The erase count is 0 for an id already removed, so OnHided followed by OnDestroy locks once,
    // not twice.
    if (s_cHash.erase(c->GetInstanceID()) > 0 && s_cHash.empty()) lockScreenRotation();
}

void LockScrnRotM::lockScreenRotation() {
    const int o = static_cast<int>(pf::Screen::orientation());
    // Held in o while the enables change, so no intermediate set of enables can turn the screen.
    pf::Screen::SetOrientation(pf::Screen::orientation());
    pf::Screen::SetAutorotateToPortrait(o == 1);
    pf::Screen::SetAutorotateToPortraitUpsideDown(o == 2);
    pf::Screen::SetAutorotateToLandscapeLeft(o == 3);
    pf::Screen::SetAutorotateToLandscapeRight(o == 4);
    pf::Screen::SetOrientation(pf::ScreenOrientation::AutoRotation);
}

void LockScrnRotM::allowScreenRotation() {
    forceRotate();
    pf::Screen::SetOrientation(pf::Screen::orientation());
    pf::Screen::SetAutorotateToPortrait(true);
    pf::Screen::SetAutorotateToPortraitUpsideDown(true);
    pf::Screen::SetAutorotateToLandscapeLeft(true);
    pf::Screen::SetAutorotateToLandscapeRight(true);
    pf::Screen::SetOrientation(pf::ScreenOrientation::AutoRotation);
}

void LockScrnRotM::forceRotate() {
    const int o = static_cast<int>(pf::Screen::orientation());
    const int d = static_cast<int>(pf::Screen::deviceOrientation());
    if (!pf::IsFixedOrientation(d) || d == o) return;
    if (GyroM* g = GyroM::ST()) g->StopWhile(90);
    HCallbackExtensions::NullSafe(PauseM::s_setQualityCancelTimer, 4.f);
    const int from = pf::IsFixedOrientation(o) ? o : 1;
    // Portrait (0) to upside down (180) differs by 180, as does landscape left (90) to right
    // (270); portrait to landscape left differs by 90 and needs the forced event just on a square
    // screen.
    if (std::abs(DEG[d] - DEG[from]) == 180 || ScSizeM::AspectShortLong == 1.f)
        ScSizeM::ScrnRotatedWithoutSizeChange();
    pf::Screen::SetOrientation(static_cast<pf::ScreenOrientation>(d));
}
