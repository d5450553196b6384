/*
 * Plays haptic requests as controller rumbles through SDL. Each request takes its strength and
 * length from a table and goes to rumble, which checks the pad again through IsSupport and findPad
 * before using it. Create starts the subsystem and the event watch, and the destructor undoes
 * both.
 */
#include "platform/native/haptic_sdl.h"

#include <SDL.h>

#include <algorithm>

namespace pf {

namespace {

struct Rumble {
    float strength;
    int ms;
};
constexpr Rumble IMPACTS[] = {{0.35f, 40}, {0.6f, 60}, {1.f, 90}, {0.2f, 30}};  // by impact style
constexpr Rumble NOTIFICATIONS[] = {{0.5f, 80}, {0.7f, 120}, {1.f, 160}};       // by type
constexpr Rumble SELECTION{0.25f, 15};

SDL_GameController* Pad(void* p) {
    return static_cast<SDL_GameController*>(p);
}

// Runs on the thread that queues the event (the one pumping SDL's events).
int SDLCALL WatchDevices(void*, SDL_Event* e) {
    switch (e->type) {
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            NotifyHapticDevicesChanged();
            break;
        default:
            break;
    }
    // SDL ignores the result of an event watch, so 0 does not drop the event.
    return 0;
}

}  // namespace

std::shared_ptr<SdlGamepadHaptic> SdlGamepadHaptic::Create() {
    // On failure no object exists yet, so the destructor never quits a subsystem that did not
    // start.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
    std::shared_ptr<SdlGamepadHaptic> d(new SdlGamepadHaptic());
    SDL_AddEventWatch(&WatchDevices, nullptr);
    d->findPad();
    return d;
}

void SdlGamepadHaptic::findPad() {
    // An attached pad is kept without a new search; a detached one is closed first so its handle
    // does not leak.
    if (_pad && SDL_GameControllerGetAttached(Pad(_pad))) return;
    if (_pad) SDL_GameControllerClose(Pad(_pad));
    _pad = nullptr;
    for (int i = 0; i < SDL_NumJoysticks() && !_pad; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* pad = SDL_GameControllerOpen(i);
        // The first pad that can rumble ends the loop; others are closed at once.
        if (pad && SDL_GameControllerHasRumble(pad))
            _pad = pad;
        else if (pad)
            SDL_GameControllerClose(pad);
    }
}

SdlGamepadHaptic::~SdlGamepadHaptic() {
    SDL_DelEventWatch(&WatchDevices, nullptr);
    if (_pad) SDL_GameControllerClose(Pad(_pad));
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlGamepadHaptic::IsSupport() {
    findPad();  // a pad plugged in (or out) since the last request
    return _pad != nullptr;
}

void SdlGamepadHaptic::rumble(float strength, int ms) {
    if (!IsSupport()) return;
    // Clamping keeps the product within 16 bits: 0.35 gives 22937 of 65535.
    const auto level = Uint16(std::clamp(strength, 0.f, 1.f) * 0xFFFF);
    SDL_GameControllerRumble(Pad(_pad), level, level, Uint32(ms));
}

void SdlGamepadHaptic::Impact(int32_t style) {
    if (style >= 0 && style < 4) rumble(IMPACTS[style].strength, IMPACTS[style].ms);
}

void SdlGamepadHaptic::Notification(int32_t type) {
    if (type >= 0 && type < 3) rumble(NOTIFICATIONS[type].strength, NOTIFICATIONS[type].ms);
}

void SdlGamepadHaptic::Selection() {
    rumble(SELECTION.strength, SELECTION.ms);
}

}  // namespace pf
