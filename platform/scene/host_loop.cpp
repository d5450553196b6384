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
struct Loop {
    std::function<bool()> frame;
    std::function<void()> ended;
};
Loop& L() {
    static Loop loop;
    return loop;
}
void OnAnimationFrame() {
    if (L().frame()) return;
    emscripten_cancel_main_loop();
    if (L().ended) L().ended();
}
}  // namespace

void Run(std::function<bool()> frame, std::function<void()> ended) {
    L() = {std::move(frame), std::move(ended)};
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

void Run(std::function<bool()> frame, std::function<void()> ended) {
    while (frame()) {
    }
    if (ended) ended();
}

#endif

}  // namespace pf::HostLoop
