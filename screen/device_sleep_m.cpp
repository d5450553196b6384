/*
 * Applies the stored preference at start and again on each switch change, both through
 * setNeverSleep, which does nothing on devices that are not handheld.
 */
#include "screen/device_sleep_m.h"

#include "data/prefs_m.h"
#include "platform/device/device_info.h"
#include "platform/device/screen.h"

namespace {

// Returns a reference, so SetToggleVal writes through it into the preferences, or into the
// fallback without them.
bool& NeverSleep() {
    PrefsM* p = PrefsM::ST();
    return p && p->Dat ? p->Dat->NeverSleep : DeviceSleepM::s_fallbackNeverSleep;
}

}  // namespace

bool DeviceSleepM::canDiviceSleep() {
    return pf::DeviceInfo::deviceType() == pf::DeviceType::Handheld;
}

void DeviceSleepM::setNeverSleep(bool noSleep) {
    if (!canDiviceSleep()) return;
    pf::Screen::SetSleepTimeout(noSleep ? pf::SleepTimeout::NeverSleep : pf::SleepTimeout::SystemSetting);
}

bool DeviceSleepM::GetToggleVal(int32_t) {
    return NeverSleep();
}

void DeviceSleepM::SetToggleVal(int32_t, bool value) {
    setNeverSleep(value);
    NeverSleep() = value;
}

void DeviceSleepM::Start() {
    setNeverSleep(NeverSleep());
}
