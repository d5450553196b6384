#include "platform/input/sdl_event_pump.h"

#include "platform/input/sdl_input_source.h"
#include "platform/scene/application.h"

namespace pf {

SdlEventPump::SdlEventPump(SdlInputSource* input, Handlers handlers)
    : _input(input), _on(std::move(handlers)) {
}

void SdlEventPump::Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
}

void SdlEventPump::Handle(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        Application::Quit();
        return;
    }
    if (e.type == SDL_KEYDOWN && !e.key.repeat && _on.key && _on.key(e.key.keysym.sym)) return;
    if (e.type == SDL_WINDOWEVENT) handleWindow(e.window);
    // The input source cancels the touches and forgets its fingers on focus loss.
    if (_input) _input->HandleEvent(e);
}

void SdlEventPump::handleWindow(const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (_on.resized) _on.resized();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Application::SendFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Application::SendFocus(false);
            break;
        default:
            break;
    }
}

}  // namespace pf
