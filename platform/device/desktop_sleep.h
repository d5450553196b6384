#pragma once
// Keeping a desktop awake: the screen saver and display sleep are held off while the app asks
// never to sleep (SDL_DisableScreenSaver) and allowed again otherwise. Harmless without a video
// subsystem (headless runs). Main thread only.
namespace pf {

void ApplyDesktopSleepTimeout(int timeout);
// Whether the last applied timeout held sleep off.
bool DesktopKeepsAwake();

}  // namespace pf
