#pragma once
// The haptic plug-in: four operations the app calls, answered by whichever device is installed.
// With no device installed (a build without haptics) the support query answers false and the other
// three do nothing. Impact styles: 0 light, 1 medium, 2 heavy, 3 weak. Notification types:
// 0 success, 1 warning, 2 error. Values outside those ranges are ignored.
// Main thread only.
#include <cstdint>
#include <memory>

namespace pf {

class HapticDevice {
public:
    virtual ~HapticDevice() = default;
    virtual bool IsSupport() = 0;
    virtual void Impact(int32_t style) = 0;
    virtual void Notification(int32_t type) = 0;
    virtual void Selection() = 0;
};

// nullptr uninstalls (back to the stubs).
void SetHapticDevice(std::shared_ptr<HapticDevice> device);
HapticDevice* CurrentHapticDevice();

// Callers may keep a support answer while this count stays the same; it moves when a device is
// installed and when a device reports that what it drives was plugged in or out. Any thread.
uint32_t HapticDevicesGeneration();
void NotifyHapticDevicesChanged();

}  // namespace pf

bool PL_Haptic_IsSupport();
void PL_Haptic_Impact(int32_t style);
void PL_Haptic_Notification(int32_t type);
void PL_Haptic_Selection();
