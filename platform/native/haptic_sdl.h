#pragma once
// SdlGamepadHaptic: the desktop form of the haptic plug-in. Taps become short rumbles of the first
// connected game controller that can rumble; without one, the support query answers false and
// requests are dropped. The controller is looked for again whenever the one in use is gone (or
// there was none), so a pad plugged in after start rumbles too; SDL's device events tell callers
// that cache the support answer to ask again (HapticDevicesGeneration).
// Strengths (low/high motor, 0…1) and lengths: light 0.35/40 ms, medium 0.6/60 ms, heavy 1/90 ms,
// weak 0.2/30 ms; selection 0.25/15 ms; notifications success 0.5/80 ms, warning 0.7/120 ms,
// error 1/160 ms. Main thread only.
#include "platform/native/haptic_plugin.h"

#include <memory>

namespace pf {

class SdlGamepadHaptic final : public HapticDevice {
public:
    // nullptr when SDL's controller subsystem cannot start.
    static std::shared_ptr<SdlGamepadHaptic> Create();
    ~SdlGamepadHaptic() override;

    bool IsSupport() override;
    void Impact(int32_t style) override;
    void Notification(int32_t type) override;
    void Selection() override;

private:
    SdlGamepadHaptic() = default;
    void rumble(float strength, int ms);
    void findPad();

    void* _pad = nullptr;  // SDL_GameController*
};

}  // namespace pf
