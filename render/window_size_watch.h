#pragma once
// WindowSizeWatch: tells the user's changes of a window's size from the program's own. The owner
// notes each size it gives the window (made at a size, turned with the emulated phone); a size
// change to anything else came from the user (or a window manager acting for them). A maximised
// or fullscreen window has the display's size, not one chosen, so it is not taken. Sizes are in
// window points. Main thread only.
#include "platform/base/types.h"

#include <optional>

class WindowSizeWatch {
public:
    void Asked(pf::Vec2Int points) { _asked = points; }
    void Changed(pf::Vec2Int points, bool fillsDisplay) {
        if (fillsDisplay || points.x <= 0 || points.y <= 0 || points == _asked) return;
        _user = points;
    }
    // The size the user gave the window last, if they gave it one.
    std::optional<pf::Vec2Int> userSize() const { return _user; }

private:
    pf::Vec2Int _asked{0, 0};
    std::optional<pf::Vec2Int> _user;
};
