/*
 * Reduces the image's settings to one RingArc, which drawing and hit testing both derive from the
 * current rect, so the two agree on the radii.
 */
#include "platform/ui/ui_image_circle.h"

#include "platform/scene/rect_transform.h"

#include <algorithm>

namespace pf {

RingArc UIImageCircle::ArcFor(const Rect& r) const {
    RingArc a;
    a.center = r.center();
    a.outerRadius = std::min(r.width, r.height) * 0.5f;
    // A 200 by 100 rect with thickness 0.2 gives radii 50 and 40; thickness 1 closes the hole.
    a.innerRadius = a.outerRadius * (1.f - std::clamp(m_thickness, 0.f, 1.f));
    a.startDeg = m_origin * 360.f;
    // The start angle stays put when reversed, so a fill of 0.25 covers 0.75 of the turn and
    // raising it shortens the arc.
    a.coverFraction = m_revAngle ? 1.f - _fillAmount : _fillAmount;
    a.clockwise = m_clockwise;
    a.divide = m_divide;
    return a;
}

void UIImageCircle::PopulateMesh(UIMeshBuilder& mb) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    const RingArc arc = ArcFor(r);
    // The ring's bounding square, widened by 1/scale, is what the uv rect covers.
    const float side = arc.outerRadius * 2.f * (m_scale > 1e-4f ? 1.f / m_scale : 1e4f);
    const Rect square{arc.center.x - side * 0.5f, arc.center.y - side * 0.5f, side, side};
    AddRingArc(mb, arc, square, _uvRect, _color);
}

bool UIImageCircle::HitTest(Vec2 screenPoint) const {
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    const RingArc arc = ArcFor(rt->rect());
    const float d = glm::length(ScreenToLocal(screenPoint) - arc.center);
    return d >= arc.innerRadius && d <= arc.outerRadius;
}

}  // namespace pf
