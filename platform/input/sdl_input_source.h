#pragma once
// Turns SDL events into input events. The window owner runs the SDL event loop and hands every
// event to HandleEvent; what is not input (window, quit) is left to it.
//   - Every finger of a touch screen becomes a touch; SDL's 64-bit finger ids are mapped to the
//     smallest free small ids. Mouse events that SDL synthesises from touches are ignored, and so
//     are touches synthesised from the mouse, so nothing is seen twice.
//   - The mouse stays the mouse (buttons, position, wheel).
//   - Escape and the Android back key are Key::Escape.
//   - When the virtual device is installed, the arrow keys tilt it (0.1 rad a press), Home levels
//     it back to the configured tilt, R turns it a quarter clockwise and T counter-clockwise.
//   - Updates of the accelerometers the window owner opened (m/s^2, AddAccelerometer) are reported
//     in g; the gravity vector follows them through a low-pass filter. Other sensors are ignored.
//   - Losing the window focus cancels every touch.
// Window coordinates (origin top left, in window points) become pixels with the origin bottom
// left using the screen's pixel size and the window's point size (SetWindowSize).
#include "platform/input/input.h"

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <vector>

namespace pf {

class SdlInputSource final : public InputSource {
public:
    // The window size in points; pixel positions scale by Screen::width() / w. 0 = same as pixels.
    void SetWindowSize(int w, int h);
    // True when the event was input and has been queued.
    bool HandleEvent(const SDL_Event& e);
    // An opened SDL sensor (its instance id) that measures acceleration.
    void AddAccelerometer(int32_t instanceId);
    void RemoveAccelerometer(int32_t instanceId);
    // A reading in m/s^2 in the device frame, as SDL reports it (a controller's accelerometer).
    void ReportAcceleration(const float* ms2);
    void Pump(double now) override {}

private:
    int fingerSlot(int64_t touchId, int64_t fingerId, bool create);
    void releaseSlot(int slot);
    Vec2 windowToPixels(float x, float y) const;
    bool handleKey(const SDL_KeyboardEvent& k, bool down);

    struct Slot {
        int64_t touch = 0, finger = 0;
        bool used = false;
    };
    std::vector<Slot> _slots;
    std::vector<int32_t> _accelerometers;
    int _winW = 0, _winH = 0;
    Vec3 _gravity{0.f, -1.f, 0.f};
};

}  // namespace pf
