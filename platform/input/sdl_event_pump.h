#pragma once
// SdlEventPump: the SDL event loop of a window. Input goes to the SDL input source; the window's
// life goes to the application; resizes and the keys the window owner answers itself (a
// screenshot key) go to the owner's handlers.
//
// The window's life, as a phone app lives it:
//   - closing the window quits;
//   - focus lost or the window minimised = the app goes to the background: focus(false), then
//     pause(true) (the app saves, closes its dialogs; the sound device holds);
//   - focus back on a window that is not minimised = the app returns: pause(false), then
//     focus(true) (the app downloads what is due).
// Game controllers: opened and followed by SdlGamepads (hot-plug, sticks, buttons, their sensors).
// Sensors: every accelerometer SDL finds (a laptop's, a phone's) is opened while the pump lives,
// so its readings reach the input source.
// Main thread only, once per frame before the engine step.
#include <SDL2/SDL_events.h>

#include <functional>
#include <memory>
#include <vector>

struct _SDL_Sensor;

namespace pf {

class SdlGamepads;
class SdlInputSource;

class SdlEventPump {
public:
    struct Handlers {
        std::function<void()> resized;  // the window's drawable size changed
        // A key pressed (never a repeat); true when the owner took it and input should not see it.
        std::function<bool(SDL_Keycode)> key;
    };

    SdlEventPump(SdlInputSource* input, Handlers handlers);
    ~SdlEventPump();
    SdlEventPump(const SdlEventPump&) = delete;
    SdlEventPump& operator=(const SdlEventPump&) = delete;

    // Handles every pending SDL event.
    void Pump();
    void Handle(const SDL_Event& e);

    int openSensors() const { return int(_sensors.size()); }
    int gamepads() const;

    // A screensaver: the first key, click, touch or real mouse move quits (the motion a window
    // gets when it appears under a resting mouse, or a tremor of a few pixels, does not).
    void SetQuitOnInput(bool on) { _quitOnInput = on; }
    static constexpr float QUIT_MOVE_PIXELS = 24.f;

private:
    void handleWindow(const SDL_WindowEvent& w);
    void follow();
    void openSensorsFound();
    bool quitsOn(const SDL_Event& e);

    SdlInputSource* _input;
    Handlers _on;
    bool _focused = true, _minimized = false;
    bool _ownsSensorSubsystem = false;
    bool _quitOnInput = false;
    bool _mouseSeen = false;
    float _mouseX = 0.f, _mouseY = 0.f;  // where the mouse was first seen
    std::vector<_SDL_Sensor*> _sensors;
    std::unique_ptr<SdlGamepads> _pads;
};

}  // namespace pf
