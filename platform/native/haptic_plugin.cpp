/*
 * Holds the one installed haptic device and forwards the PL_Haptic calls to it, dropping them
 * while there is none. A generation count beside it tells callers that keep the support answer
 * when to ask again.
 */
#include "platform/native/haptic_plugin.h"

#include <atomic>

namespace pf {

namespace {

std::shared_ptr<HapticDevice>& Device() {
    static std::shared_ptr<HapticDevice> s_device;
    return s_device;
}

std::atomic<uint32_t> s_generation{0};

}  // namespace

void SetHapticDevice(std::shared_ptr<HapticDevice> device) {
    Device() = std::move(device);
    // Counted after the swap, so a caller that reacts to the new count asks the new device.
    NotifyHapticDevicesChanged();
}

HapticDevice* CurrentHapticDevice() {
    // A borrowed pointer: installing another device may destroy this one.
    return Device().get();
}

uint32_t HapticDevicesGeneration() {
    return s_generation.load(std::memory_order_acquire);
}

void NotifyHapticDevicesChanged() {
    s_generation.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace pf

bool PL_Haptic_IsSupport() {
    pf::HapticDevice* d = pf::CurrentHapticDevice();
    return d && d->IsSupport();
}

void PL_Haptic_Impact(int32_t style) {
    if (style < 0 || style > 3) return;
    if (pf::HapticDevice* d = pf::CurrentHapticDevice()) d->Impact(style);
}

void PL_Haptic_Notification(int32_t type) {
    if (type < 0 || type > 2) return;
    if (pf::HapticDevice* d = pf::CurrentHapticDevice()) d->Notification(type);
}

void PL_Haptic_Selection() {
    if (pf::HapticDevice* d = pf::CurrentHapticDevice()) d->Selection();
}
