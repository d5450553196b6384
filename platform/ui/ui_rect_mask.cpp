/*
 * Computes a mask's screen box from its rectangle's world corners and folds it into a clip passed
 * in by the caller.
 */
#include "platform/ui/ui_rect_mask.h"

#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"

#include <algorithm>

namespace pf {

Rect UIRectMask::ScreenRect() const {
    const RectTransform* rt = gameObject()->rectTransform();
    if (!rt) return {};
    Vec3 c[4];
    rt->GetWorldCorners(c);
    // Taking the extremes over the corners keeps the box valid when the rectangle is rotated or
    // mirrored.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec3& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool UIRectMask::Contains(Vec2 p) const {
    const Rect r = ScreenRect();
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

Rect ClipOf(const GameObject* go, const Rect& outer, bool& clipped) {
    const auto* m = go->GetComponent<UIRectMask>();
    if (!m || !m->isActiveAndEnabled()) return outer;
    const Rect r = m->ScreenRect();
    // The first mask replaces `outer` outright; later ones find the flag set and intersect.
    if (!clipped) {
        clipped = true;
        return r;
    }
    // Disjoint boxes get zero size, not a negative one: spans 0..100 and 150..250 give x0 = 150,
    // x1 = 100, width 0.
    const float x0 = std::max(r.x, outer.x), y0 = std::max(r.y, outer.y);
    const float x1 = std::min(r.x + r.width, outer.x + outer.width);
    const float y1 = std::min(r.y + r.height, outer.y + outer.height);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

}  // namespace pf
