/*
 * Turns controller events into device tilt and synthetic fingers. Axis motion is only recorded as
 * it arrives; once per frame Apply reads the stored values to set the tilt and move the stirring
 * finger, while button A and accelerometer readings act at once. The axis values are shared by all
 * open pads, so the last one to report an axis wins. Flags for tilt, stir and tap hold the
 * previous state, which tells a new press from a move or a release.
 */
#include "platform/input/sdl_gamepads.h"

#include "platform/device/screen.h"
#include "platform/device/virtual_device.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input_source.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

// Sint16 goes down to -32768, which divides to just past -1; the clamp trims that.
float Unit(Sint16 v) {
    return std::clamp(float(v) / 32767.f, -1.f, 1.f);
}

// Outside the dead zone, rescaled so the stick still reaches 1.
float Live(float v) {
    // Subtracting the dead zone before scaling avoids a jump at its edge: 0.15 gives 0, 0.575
    // gives 0.425 / 0.85 = 0.5, and -1 stays -1.
    const float a = std::fabs(v);
    if (a < SdlGamepads::DEAD_ZONE) return 0.f;
    return std::copysign((a - SdlGamepads::DEAD_ZONE) / (1.f - SdlGamepads::DEAD_ZONE), v);
}

Vec2 Centre() {
    return {float(Screen::width()) * 0.5f, float(Screen::height()) * 0.5f};
}

}  // namespace

SdlGamepads::SdlGamepads(SdlInputSource* input) : _input(input) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
        _ownsSubsystem = true;
    }
    // Pads present now; SDL also announces each of them as added, which open() ignores.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

SdlGamepads::~SdlGamepads() {
    for (Pad& p : _pads) SDL_GameControllerClose(p.pad);
    _pads.clear();
    if (_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepads::open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // Device indexes shift as controllers come and go, so pads are matched by instance ID, which
    // is also what the removal event carries.
    const int32_t id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const Pad& p : _pads)
        if (p.id == id) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return;
    if (SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL))
        SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, SDL_TRUE);
    _pads.push_back({pad, id});
}

void SdlGamepads::close(int32_t instanceId) {
    for (auto it = _pads.begin(); it != _pads.end(); ++it) {
        if (it->id != instanceId) continue;
        SDL_GameControllerClose(it->pad);
        _pads.erase(it);
        break;
    }
    // A pad unplugged with its stick pushed sends no centring motion; zeroed axes make the next
    // Apply lift the stir finger and restore the resting tilt.
    if (_pads.empty()) std::fill(std::begin(_axis), std::end(_axis), 0.f);  // let go of the fluid
}

bool SdlGamepads::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            open(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            close(e.cdevice.which);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis < SDL_CONTROLLER_AXIS_MAX) _axis[e.caxis.axis] = Unit(e.caxis.value);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
                const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
                // finger() reads the old _tapDown, so the flag changes only after the call; a
                // second press while down sends nothing.
                if (down != _tapDown) finger(1, down, Centre());
                _tapDown = down;
            }
            return true;
        case SDL_CONTROLLERSENSORUPDATE: {
            if (e.csensor.sensor != SDL_SENSOR_ACCEL || !_input) return true;
            // The pad's frame (x right, y up out of its face, z towards the player) turned into a
            // phone's lying on its back with its top away from the player.
            const float* d = e.csensor.data;
            // A pad held level at rest reads about (0, 9.8, 0), which becomes (0, 0, 9.8): a phone
            // lying face up.
            const float phone[3] = {d[0], -d[2], d[1]};
            _input->ReportAcceleration(phone);
            return true;
        }
        default:
            return false;
    }
}

void SdlGamepads::Apply() {
    applyTilt();
    applyStir();
}

void SdlGamepads::applyTilt() {
    if (!VirtualDevice::installed()) return;
    const float x = Live(_axis[SDL_CONTROLLER_AXIS_LEFTX]), y = Live(_axis[SDL_CONTROLLER_AXIS_LEFTY]);
    const bool tilting = x != 0.f || y != 0.f;
    if (!tilting) {
        if (_tilted) VirtualDevice::SetTilt(_rest);
        _tilted = false;
        return;
    }
    if (!_tilted) _rest = VirtualDevice::config().acceleration;
    _tilted = true;
    // Pushing the stick up tips the top of the device away, as a thumb on a phone's edge would.
    VirtualDevice::SetTilt(_rest);
    // Each frame starts again from _rest, so the angle follows the stick instead of building up:
    // 0.575 of travel gives 0.5 * 0.6 = 0.3 rad.
    VirtualDevice::TiltBy(x * TILT_RAD, y * TILT_RAD);
}

void SdlGamepads::applyStir() {
    const float x = Live(_axis[SDL_CONTROLLER_AXIS_RIGHTX]), y = Live(_axis[SDL_CONTROLLER_AXIS_RIGHTY]);
    const float trigger =
        std::max(_axis[SDL_CONTROLLER_AXIS_TRIGGERLEFT], _axis[SDL_CONTROLLER_AXIS_TRIGGERRIGHT]);
    const bool stirring = x != 0.f || y != 0.f || trigger > DEAD_ZONE;
    // On a 1080 by 2400 screen the reach is 270 pixels, so a stick fully right puts the finger at
    // (810, 1200).
    const float reach = STIR_REACH * float(std::min(Screen::width(), Screen::height()));
    const Vec2 at = Centre() + Vec2(x, -y) * reach;  // SDL's y grows downwards, pixels' upwards
    // When stirring stops, _stirDown is still set for one more call, which sends the single
    // FingerUp.
    if (stirring || _stirDown) finger(0, stirring, at);
    _stirDown = stirring;
}

void SdlGamepads::finger(int slot, bool down, Vec2 px) {
    using T = InputEvent::Type;
    const bool wasDown = slot == 0 ? _stirDown : _tapDown;
    const T type = down ? (wasDown ? T::FingerMove : T::FingerDown) : T::FingerUp;
    Input::Push(InputEvent::Finger(type, FINGER_BASE + slot, px));
}

}  // namespace pf
