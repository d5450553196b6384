/*
 * Drains SDL's queue and passes each event down a chain: quit, quit-on-input, the owner's key
 * handler, the controllers, then window state and the input source. A stage that takes an event
 * ends the chain, but a window event updates the window state and still goes on to the input
 * source. Focus and minimise flags merge into one background state for the application.
 * Controllers are applied once the queue is empty, so they act on the latest stick positions.
 */
#include "platform/input/sdl_event_pump.h"

#include "platform/input/sdl_gamepads.h"
#include "platform/input/sdl_input_source.h"
#include "platform/scene/application.h"

#include <SDL2/SDL.h>

#include <cmath>

namespace pf {

SdlEventPump::SdlEventPump(SdlInputSource* input, Handlers handlers)
    : _input(input), _on(std::move(handlers)) {
    openSensorsFound();
    _pads = std::make_unique<SdlGamepads>(input);
}

int SdlEventPump::gamepads() const {
    return _pads ? _pads->count() : 0;
}

SdlEventPump::~SdlEventPump() {
    _pads.reset();
    for (SDL_Sensor* s : _sensors) {
        // The instance ID is read from the open handle, so the input source is told before the
        // sensor closes.
        if (_input) _input->RemoveAccelerometer(SDL_SensorGetInstanceID(s));
        SDL_SensorClose(s);
    }
    _sensors.clear();
    if (_ownsSensorSubsystem) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

void SdlEventPump::openSensorsFound() {
    if (SDL_WasInit(SDL_INIT_SENSOR) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;  // no sensors: the keys tilt
        // Only a subsystem started here is shut down by the destructor; one already running
        // belongs to other code.
        _ownsSensorSubsystem = true;
    }
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        SDL_Sensor* s = SDL_SensorOpen(i);
        if (!s) continue;
        _sensors.push_back(s);
        if (_input) _input->AddAccelerometer(SDL_SensorGetInstanceID(s));
    }
}

void SdlEventPump::Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    if (_pads) _pads->Apply();
}

void SdlEventPump::Handle(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        Application::Quit();
        return;
    }
    // Tested ahead of the owner's handler, so in this mode even a key the owner answers itself
    // quits.
    if (_quitOnInput && quitsOn(e)) {
        Application::Quit();
        return;
    }
    if (e.type == SDL_KEYDOWN && !e.key.repeat && _on.key && _on.key(e.key.keysym.sym)) return;
    if (_pads && _pads->HandleEvent(e)) return;
    if (e.type == SDL_WINDOWEVENT) handleWindow(e.window);
    // The input source cancels the touches and forgets its fingers on focus loss.
    if (_input) _input->HandleEvent(e);
}

bool SdlEventPump::quitsOn(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
        case SDL_CONTROLLERBUTTONDOWN:
            return true;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            // Where the pointer really is: the first motion a new window reports can be made up
            // (SDL starts the mouse at the window's centre).
            int gx = 0, gy = 0;
            SDL_GetGlobalMouseState(&gx, &gy);
            if (!_mouseSeen) {
                _mouseSeen = true;
                _mouseX = float(gx);
                _mouseY = float(gy);
                return false;
            }
            // Measured from where the pointer was first seen, not from the last event, so slow
            // movement adds up. First seen at (400, 300), a pointer at (410, 310) is about 14
            // pixels off and does nothing; at (420, 320) it is about 28 off and quits.
            return std::hypot(float(gx) - _mouseX, float(gy) - _mouseY) > QUIT_MOVE_PIXELS;
        }
        default:
            return false;
    }
}

void SdlEventPump::handleWindow(const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (_on.resized) _on.resized();
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            _focused = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            _focused = false;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            _minimized = true;
            break;
        // Clears only the minimised flag: a window restored without focus stays in the background
        // until FOCUS_GAINED arrives.
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            _minimized = false;
            break;
        default:
            return;
    }
    follow();
}

// Both events only fire on a change, so repeated or crossing window events send each once.
void SdlEventPump::follow() {
    const bool background = _minimized || !_focused;
    if (background) {
        Application::SendFocus(false);
        Application::SendPause(true);
    } else {
        Application::SendPause(false);
        Application::SendFocus(true);
    }
}

}  // namespace pf
