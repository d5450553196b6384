/*
 * Gives canvas graphics their default behaviour: a rectangular hit area and a single coloured quad
 * over the rect. HitTest brings the screen point into local space, so it compares against the same
 * rect that PopulateMesh draws.
 */
#include "platform/ui/graphic.h"

#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas.h"

#include <glm/gtc/matrix_inverse.hpp>

namespace pf {

RectTransform* Graphic::rectTransform() const { return gameObject()->rectTransform(); }

Canvas* Graphic::canvas() const {
    // Starts at this object itself, and passes over a disabled canvas to look for an enabled one
    // higher up.
    for (Transform* t = transform(); t; t = t->parent()) {
        auto* c = t->gameObject()->GetComponent<Canvas>();
        if (c && c->isActiveAndEnabled()) return c;
    }
    return nullptr;
}

Vec2 Graphic::ScreenToLocal(Vec2 p) const {
    const Mat4 inv = transform()->worldToLocalMatrix();
    const Vec4 l = inv * Vec4(p.x, p.y, 0.f, 1.f);
    return {l.x, l.y};
}

bool Graphic::HitTest(Vec2 screenPoint) const {
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    const Rect r = rt->rect();
    const Vec2 l = ScreenToLocal(screenPoint);
    // Inclusive on every edge, so a point on the shared edge of two touching rects hits the top one.
    return l.x >= r.xMin() && l.x <= r.xMax() && l.y >= r.yMin() && l.y <= r.yMax();
}

void Graphic::PopulateMesh(UIMeshBuilder& mb) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    mb.AddRect(rt->rect(), {0, 0, 1, 1}, _color);
}

}  // namespace pf
