#pragma once
// SdlGamepads: game controllers as a phone's hands. Every controller SDL knows is opened, and one
// plugged in later is picked up when SDL announces it (one unplugged is closed).
//   - the left stick tilts the emulated device (up to TILT_RAD about each axis from where it
//     rested when the stick left the centre; back to rest when the stick returns);
//   - a controller's own accelerometer (SDL controller sensors) tilts it as a phone's would, held
//     flat like a phone lying on its back;
//   - the right stick, or either trigger, is a finger down at the screen's centre that follows
//     the stick (STIR_REACH of the shorter side); lifted when both return to rest;
//   - A (the bottom face button) is a finger tapping the centre: down on press, up on release, so
//     a quick press bursts the fluid like a tap.
// The fingers use ids from FINGER_BASE up, clear of a touch screen's small ids.
// Main thread only: HandleEvent for every SDL event, Apply once per frame after them.
#include "platform/base/types.h"

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <vector>

struct _SDL_GameController;

namespace pf {

class SdlInputSource;

class SdlGamepads {
public:
    static constexpr float TILT_RAD = 0.6f;
    static constexpr float STIR_REACH = 0.25f;
    static constexpr float DEAD_ZONE = 0.15f;  // of a stick's travel
    static constexpr int FINGER_BASE = 20;

    // `input` receives the controllers' accelerometer readings (may be null).
    explicit SdlGamepads(SdlInputSource* input);
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // True when the event was a controller's and has been taken.
    bool HandleEvent(const SDL_Event& e);
    void Apply();
    int count() const { return int(_pads.size()); }

private:
    void open(int deviceIndex);
    void close(int32_t instanceId);
    void applyTilt();
    void applyStir();
    void finger(int slot, bool down, Vec2 px);

    struct Pad {
        _SDL_GameController* pad = nullptr;
        int32_t id = -1;
    };
    SdlInputSource* _input;
    bool _ownsSubsystem = false;
    std::vector<Pad> _pads;
    float _axis[6] = {};  // SDL_GameControllerAxis order, -1..1 (triggers 0..1)
    bool _tilted = false;
    Vec3 _rest{0.f};
    bool _stirDown = false, _tapDown = false;
};

}  // namespace pf
