#pragma once
// HostLoop: how the program's frames are driven by what it runs on. A desktop program loops and
// paces itself; a page hands each frame to the browser's animation-frame callback and returns to
// the browser between frames (the tab would hang otherwise). Main thread only.
#include <functional>

namespace pf::HostLoop {

// Whether a window can be shown: a desktop needs a display (DISPLAY or WAYLAND_DISPLAY); a page
// always has its canvas.
bool HasDisplay();
// True where the host calls each frame at the display's rate itself (a page): the program must
// not sleep to pace them.
bool PacesFrames();
// Runs frame() until it returns false, then ended(). In a page it returns at once and the browser
// calls frame() from then on, at every animation frame, until it returns false, and then ended();
// what the caller has on its stack stays alive meanwhile (the caller never resumes).
void Run(std::function<bool()> frame, std::function<void()> ended);

}  // namespace pf::HostLoop
