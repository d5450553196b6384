#pragma once
// UIRectMask: clips everything below its object to its rectangle, for drawing and for touches
// (a scroll view's items show and catch touches only inside the view). The clip is the
// axis-aligned screen box of the rectangle's corners; nested masks intersect.
#include "platform/base/types.h"
#include "platform/scene/component.h"

namespace pf {

class UIRectMask : public Component {
public:
    // The object's rectangle on screen (pixels), or nullopt-like empty when it has no rectangle.
    Rect ScreenRect() const;
    bool Contains(Vec2 screenPoint) const;
};

// The clip of an object: its enabled mask's screen rect intersected with `outer`; `outer` when
// it has no mask.
Rect ClipOf(const class GameObject* go, const Rect& outer, bool& clipped);

}  // namespace pf
