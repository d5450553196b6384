/*
 * Turns one SDL event at a time into calls to Input, Sensors or VirtualDevice, and tells the
 * caller whether it was taken. HandleEvent picks the path by event type: fingers go through the
 * slot table, mouse positions through windowToPixels, keys through handleKey and sensor updates
 * through ReportAcceleration. The slot table lives on between events, so the down, move and up of
 * one finger carry the same small id. Mouse positions depend on the last SetWindowSize, while
 * touches need only the screen size.
 */
#include "platform/input/sdl_input_source.h"

#include "platform/device/screen.h"
#include "platform/device/sensors.h"
#include "platform/device/virtual_device.h"

#include <SDL2/SDL_touch.h>

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

constexpr float kTiltStep = 0.1f;
constexpr float kStandardGravity = 9.80665f;

// Reads the layout-dependent key code, not the physical position, so Key::R is the key that types
// r. Key::None marks a key handleKey leaves unqueued.
Key keyOf(const SDL_Keysym& ks) {
    switch (ks.sym) {
        case SDLK_ESCAPE: case SDLK_AC_BACK: return Key::Escape;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN: return Key::Return;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_r: return Key::R;
        case SDLK_t: return Key::T;
        case SDLK_HOME: return Key::Home;
        case SDLK_b: return Key::B;
        case SDLK_F1: return Key::F1;
        case SDLK_QUESTION: return Key::Question;
        // '?' is shift + '/' on most layouts, and SDL names the unshifted key.
        case SDLK_SLASH: return (ks.mod & KMOD_SHIFT) ? Key::Question : Key::None;
        default: return Key::None;
    }
}

}  // namespace

void SdlInputSource::SetWindowSize(int w, int h) {
    _winW = w;
    _winH = h;
}

// For example, an 800x600 window on a 1600x1200 screen scales by 2, so (100, 50) becomes (200,
// 1200 - 100) = (200, 1100).
Vec2 SdlInputSource::windowToPixels(float x, float y) const {
    const float pw = float(Screen::width()), ph = float(Screen::height());
    const float sx = _winW > 0 ? pw / float(_winW) : 1.f;
    const float sy = _winH > 0 ? ph / float(_winH) : 1.f;
    return {x * sx, ph - y * sy};
}

// An existing slot wins, so a repeated event for a finger keeps its id. Otherwise the lowest free
// slot is taken, and the table grows only when none is free: with 0, 1 and 2 in use, lifting 1
// gives the next finger 1. Returns -1 only when create is false.
int SdlInputSource::fingerSlot(int64_t touchId, int64_t fingerId, bool create) {
    for (size_t i = 0; i < _slots.size(); ++i)
        if (_slots[i].used && _slots[i].touch == touchId && _slots[i].finger == fingerId) return int(i);
    if (!create) return -1;
    for (size_t i = 0; i < _slots.size(); ++i)
        if (!_slots[i].used) {
            _slots[i] = {touchId, fingerId, true};
            return int(i);
        }
    _slots.push_back({touchId, fingerId, true});
    return int(_slots.size() - 1);
}

void SdlInputSource::releaseSlot(int slot) {
    // The entry is marked free rather than erased, because erasing would shift the ids of the
    // fingers after it.
    if (slot >= 0 && slot < int(_slots.size())) _slots[size_t(slot)].used = false;
}

bool SdlInputSource::handleKey(const SDL_KeyboardEvent& k, bool down) {
    const Key key = keyOf(k.keysym);
    if (key == Key::None) return false;
    // The repeat test covers the virtual device only: a held arrow tilts once, while its repeats
    // still reach the Push below.
    if (down && !k.repeat && VirtualDevice::installed()) {
        switch (key) {
            case Key::Left: VirtualDevice::TiltBy(-kTiltStep, 0.f); break;
            case Key::Right: VirtualDevice::TiltBy(kTiltStep, 0.f); break;
            case Key::Up: VirtualDevice::TiltBy(0.f, kTiltStep); break;
            case Key::Down: VirtualDevice::TiltBy(0.f, -kTiltStep); break;
            case Key::Home: VirtualDevice::SetTilt({0.f, -0.70710677f, -0.70710677f}); break;
            case Key::R: VirtualDevice::TurnClockwise(); break;
            case Key::T:
                // Three clockwise quarters, 270 degrees, equal one quarter counter-clockwise.
                for (int i = 0; i < 3; ++i) VirtualDevice::TurnClockwise();
                break;
            default: break;
        }
    }
    Input::Push(InputEvent::KeyEvent(down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, key));
    return true;
}

void SdlInputSource::AddAccelerometer(int32_t instanceId) {
    if (std::find(_accelerometers.begin(), _accelerometers.end(), instanceId) == _accelerometers.end())
        _accelerometers.push_back(instanceId);
}

void SdlInputSource::RemoveAccelerometer(int32_t instanceId) {
    std::erase(_accelerometers, instanceId);
}

void SdlInputSource::ReportAcceleration(const float* ms2) {
    // SDL reports the reaction to gravity (+9.8 up at rest); the app reads gravity itself in g.
    const Vec3 g{-ms2[0] / kStandardGravity, -ms2[1] / kStandardGravity, -ms2[2] / kStandardGravity};
    // _gravity is computed from its own previous value, so one NaN let through here would stay in
    // it for good.
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) return;
    Sensors::ReportAcceleration(g);
    // Each reading moves the estimate a tenth of the way: from (0, -1, 0), a steady (1, 0, 0)
    // gives (0.1, -0.9, 0), then (0.19, -0.81, 0). The weight is per reading, so a faster sensor
    // also settles faster.
    _gravity += (g - _gravity) * 0.1f;
    Sensors::ReportGravity(_gravity);
}

bool SdlInputSource::HandleEvent(const SDL_Event& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case SDL_FINGERDOWN: case SDL_FINGERMOTION: case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = e.tfinger;
            if (f.touchId == SDL_MOUSE_TOUCHID) return false;
            const bool down = e.type == SDL_FINGERDOWN;
            // Motion may claim a slot too, so a finger still down after a focus loss freed its
            // slot gets an id again. An up without a slot is taken but not queued.
            const int slot = fingerSlot(f.touchId, f.fingerId, down || e.type == SDL_FINGERMOTION);
            if (slot < 0) return true;
            // Touch coordinates are normalised to the window, origin top left.
            const Vec2 px{f.x * float(Screen::width()), (1.f - f.y) * float(Screen::height())};
            const T type = down ? T::FingerDown : e.type == SDL_FINGERUP ? T::FingerUp : T::FingerMove;
            Input::Push(InputEvent::Finger(type, slot, px));
            // Freed only after the push, so the up event still carries the finger's id.
            if (e.type == SDL_FINGERUP) releaseSlot(slot);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            // SDL numbers the middle button 2 and the right one 3, so the mapping to 0 left, 1
            // right, 2 middle is spelled out.
            const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                        : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b < 0) return false;
            const T type = e.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp;
            Input::Push(InputEvent::Mouse(type, b, windowToPixels(float(e.button.x), float(e.button.y))));
            return true;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            Input::Push(InputEvent::Mouse(T::MouseMove, 0, windowToPixels(float(e.motion.x), float(e.motion.y))));
            return true;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            // With flipped scrolling SDL reports the opposite sign, so a y of -1 becomes +1 here.
            const float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            InputEvent w{T::MouseWheel, 0, Input::mousePosition(), {dir * float(e.wheel.x), dir * float(e.wheel.y)},
                         Key::None};
            Input::Push(w);
            return true;
        }
        case SDL_KEYDOWN: case SDL_KEYUP: return handleKey(e.key, e.type == SDL_KEYDOWN);
        case SDL_WINDOWEVENT:
            // The ups of fingers held now may not arrive, so their slots are freed here or they
            // would stay taken. The event still returns false, leaving it to the window owner.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                Input::CancelAll();
                for (Slot& s : _slots) s.used = false;
            }
            return false;
        case SDL_SENSORUPDATE: {
            const auto& ids = _accelerometers;
            if (std::find(ids.begin(), ids.end(), e.sensor.which) == ids.end()) return false;
            ReportAcceleration(e.sensor.data);
            return true;
        }
        default: return false;
    }
}

}  // namespace pf
