#pragma once
// SdlEventPump: the SDL event loop of a window. Input goes to the SDL input source; the window's
// life goes to the application (closing it quits, focus); resizes and the keys the window owner
// answers itself (a screenshot key) go to the owner's handlers.
// Main thread only, once per frame before the engine step.
#include <SDL2/SDL_events.h>

#include <functional>

namespace pf {

class SdlInputSource;

class SdlEventPump {
public:
    struct Handlers {
        std::function<void()> resized;  // the window's drawable size changed
        // A key pressed (never a repeat); true when the owner took it and input should not see it.
        std::function<bool(SDL_Keycode)> key;
    };

    SdlEventPump(SdlInputSource* input, Handlers handlers);

    // Handles every pending SDL event.
    void Pump();
    void Handle(const SDL_Event& e);

private:
    void handleWindow(const SDL_WindowEvent& w);

    SdlInputSource* _input;
    Handlers _on;
};

}  // namespace pf
