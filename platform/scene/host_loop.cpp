#include "platform/scene/host_loop.h"

#include <cstdlib>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace pf::HostLoop {

#ifdef __EMSCRIPTEN__

bool HasDisplay() {
    return true;
}

bool PacesFrames() {
    return true;
}

namespace {
std::function<bool()>& Frame() {
    static std::function<bool()> frame;
    return frame;
}
void OnAnimationFrame() {
    if (!Frame()()) emscripten_cancel_main_loop();
}
}  // namespace

void Run(std::function<bool()> frame) {
    Frame() = std::move(frame);
    // fps 0: the browser's requestAnimationFrame. Simulating an infinite loop keeps the caller's
    // stack (and what lives on it) for the frames to come.
    emscripten_set_main_loop(OnAnimationFrame, 0, 1);
}

#else

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool PacesFrames() {
    return false;
}

void Run(std::function<bool()> frame) {
    while (frame()) {
    }
}

#endif

}  // namespace pf::HostLoop
