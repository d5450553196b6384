#pragma once
// What a browser page tells the program that a desktop window's events do not (the browser
// build; elsewhere these do nothing): device-motion readings become the accelerometer of the SDL
// input source (and the gravity the tilt follows), and a page hidden or left (visibilitychange,
// pagehide) pauses the app at once, as a phone app is paused, so it saves before the tab may be
// frozen. The screen's safe area follows the page's safe-area insets. Main thread only.
namespace pf {

class SdlInputSource;

void WatchPageEvents(SdlInputSource* input);
void StopWatchingPageEvents();

}  // namespace pf
