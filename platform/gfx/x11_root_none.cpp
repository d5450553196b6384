// No X11 display where there is no X11 (the browser build): --root has nothing to draw into.
#include "platform/gfx/gfx_device.h"

namespace pf {

uint64_t X11RootWindow() {
    return 0;
}

}  // namespace pf
