#pragma once
// RectTransform: a Transform laid out as a rectangle inside its parent's rectangle.
//
// Units are the parent's local units (canvas units for UI). Given the parent rect P (in the
// parent's local space, relative to the parent's pivot):
//   anchor box     A = [P.min + anchorMin * P.size, P.min + anchorMax * P.size]
//   size           = A.size + sizeDelta
//   localPosition  = lerp(A.min, A.max, pivot) + anchoredPosition   (z is kept separately)
//   rect()         = {-pivot * size, size}, in this transform's own local space
//   offsetMin      = anchoredPosition - sizeDelta * pivot          (lower-left edge vs A.min)
//   offsetMax      = anchoredPosition + sizeDelta * (1 - pivot)    (upper-right edge vs A.max)
// Values are stored, and the rect and local position computed on every call, so a parent's
// resize moves the children at once with nothing to refresh.
//
// Parent rect of a root: a RectTransform whose parent is missing or is a plain Transform uses a
// rectangle of size rootRectSize() centred on the parent's origin. The UI canvas sets that size
// (SetRootRectSize, shared by all roots; SetParentRectSizeOverride for one transform).
// Threading: main thread only.
#include <optional>

#include "platform/scene/transform.h"

namespace pf {

enum class Axis { Horizontal = 0, Vertical = 1 };

class RectTransform final : public Transform {
public:
    using Axis = pf::Axis;

    Vec2 anchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vec2 v) { _anchorMin = v; }
    Vec2 anchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vec2 v) { _anchorMax = v; }
    Vec2 pivot() const { return _pivot; }
    void SetPivot(Vec2 v) { _pivot = v; }
    Vec2 anchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(Vec2 v) { _anchoredPosition = v; }
    Vec2 sizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vec2 v) { _sizeDelta = v; }

    Rect rect() const;
    Vec2 offsetMin() const;
    void SetOffsetMin(Vec2 v);  // keeps offsetMax
    Vec2 offsetMax() const;
    void SetOffsetMax(Vec2 v);  // keeps offsetMin
    // Makes the size along `axis` equal to `size` without touching the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // Bottom-left, top-left, top-right, bottom-right.
    void GetLocalCorners(Vec3 out[4]) const;
    void GetWorldCorners(Vec3 out[4]) const;

    // The rectangle this one is laid out in, in the parent's local space.
    Rect parentRect() const;

    Vec3 localPosition() const override;
    void SetLocalPosition(Vec3 p) override;  // solves for anchoredPosition

    static void SetRootRectSize(Vec2 size);
    static Vec2 rootRectSize();
    void SetParentRectSizeOverride(std::optional<Vec2> size) { _parentSizeOverride = size; }

private:
    friend struct detail::SceneAccess;
    Vec2 AnchorReference() const;

    Vec2 _anchorMin{0.5f};
    Vec2 _anchorMax{0.5f};
    Vec2 _pivot{0.5f};
    Vec2 _anchoredPosition{0.f};
    Vec2 _sizeDelta{100.f};
    float _z = 0.f;
    std::optional<Vec2> _parentSizeOverride;
};

}  // namespace pf
