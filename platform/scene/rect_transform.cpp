/*
 * Computes a rectangle's placement on demand from its stored anchors, pivot, anchored position and
 * size delta. rect() and localPosition() both start from parentRect(), which climbs through
 * RectTransform parents until it reaches a root rectangle. The setters work backwards, turning a
 * wanted edge, size or position into the stored values.
 */
#include "platform/scene/rect_transform.h"

namespace pf {

namespace {
Vec2 g_rootRectSize{0.f};
}

void RectTransform::SetRootRectSize(Vec2 size) {
    g_rootRectSize = size;
}
Vec2 RectTransform::rootRectSize() {
    return g_rootRectSize;
}

Rect RectTransform::parentRect() const {
    // A RectTransform parent takes precedence, so the override and the shared root size count only
    // when there is none.
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    const Vec2 size = _parentSizeOverride.value_or(g_rootRectSize);
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

Vec2 RectTransform::AnchorReference() const {
    const Rect p = parentRect();
    const Vec2 aMin = p.min() + _anchorMin * p.size();
    const Vec2 aMax = p.min() + _anchorMax * p.size();
    return aMin + (aMax - aMin) * _pivot;
}

Rect RectTransform::rect() const {
    const Rect p = parentRect();
    const Vec2 size = (_anchorMax - _anchorMin) * p.size() + _sizeDelta;
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::offsetMin() const {
    return _anchoredPosition - _sizeDelta * _pivot;
}
Vec2 RectTransform::offsetMax() const {
    return _anchoredPosition + _sizeDelta * (Vec2(1.f) - _pivot);
}

void RectTransform::SetOffsetMin(Vec2 v) {
    const Vec2 shift = v - offsetMin();
    _sizeDelta -= shift;
    // Moving the position by the share above the pivot cancels the size change at the upper-right
    // edge, which therefore stays put.
    _anchoredPosition += shift * (Vec2(1.f) - _pivot);
}

void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 shift = v - offsetMax();
    _sizeDelta += shift;
    _anchoredPosition += shift * _pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const Rect p = parentRect();
    // With stretched anchors the delta can be negative: parent width 800, anchors 0 and 1 and size
    // 300 store -500.
    _sizeDelta[i] = size - p.size()[i] * (_anchorMax[i] - _anchorMin[i]);
}

void RectTransform::GetLocalCorners(Vec3 out[4]) const {
    const Rect r = rect();
    out[0] = {r.xMin(), r.yMin(), 0.f};
    out[1] = {r.xMin(), r.yMax(), 0.f};
    out[2] = {r.xMax(), r.yMax(), 0.f};
    out[3] = {r.xMax(), r.yMin(), 0.f};
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
    GetLocalCorners(out);
    const Mat4 m = localToWorldMatrix();
    for (int i = 0; i < 4; ++i) out[i] = Vec3(m * Vec4(out[i], 1.f));
}

Vec3 RectTransform::localPosition() const {
    return Vec3(AnchorReference() + _anchoredPosition, _z);
}

void RectTransform::SetLocalPosition(Vec3 p) {
    _anchoredPosition = Vec2(p) - AnchorReference();
    _z = p.z;
}

}  // namespace pf
