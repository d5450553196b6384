/*
 * Turns a sleep timeout into SDL's on/off screen saver switch and remembers the last choice so it
 * can be queried.
 */
#include "platform/device/desktop_sleep.h"

#include "platform/device/screen.h"

#include <SDL.h>

namespace pf {
namespace {
bool s_keepAwake = false;
}

void ApplyDesktopSleepTimeout(int timeout) {
    s_keepAwake = timeout == SleepTimeout::NeverSleep;
    if (s_keepAwake)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

bool DesktopKeepsAwake() {
    return s_keepAwake;
}

}  // namespace pf
