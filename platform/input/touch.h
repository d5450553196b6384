#pragma once
// One finger on the screen as the app sees it in a frame. Positions are in pixels with the origin
// at the bottom-left corner of the screen, y up.
#include "platform/base/types.h"

namespace pf {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;           // small, stable while the finger is down; reused afterwards
    Vec2 position{0.f};         // where the finger is now
    Vec2 rawPosition{0.f};      // where it went down
    Vec2 deltaPosition{0.f};    // moved since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

}  // namespace pf
