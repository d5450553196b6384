// Kept apart: Xlib's macros (None, Bool, Status) would clash with names elsewhere.
#include "platform/gfx/gfx_device.h"

#include <X11/Xlib.h>

namespace pf {

uint64_t X11RootWindow() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 0;
    const uint64_t root = uint64_t(DefaultRootWindow(d));
    XCloseDisplay(d);
    return root;
}

}  // namespace pf
