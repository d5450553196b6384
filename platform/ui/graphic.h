#pragma once
// Graphic: the base of everything a canvas draws. A graphic has a colour, a raycast-target flag
// and a mesh that it builds in its rect transform's local space (rect units, y up); the canvas
// moves the mesh to screen pixels, multiplies the canvas-group alpha in, and batches it.
//
// Graphics draw in hierarchy order (parents before children, siblings by index); the last drawn
// is the topmost and wins raycasts. A graphic only draws and hits while its object lies under an
// enabled Canvas. Main thread only.
#include "platform/base/types.h"
#include "platform/scene/component.h"
#include "platform/ui/ui_mesh.h"

namespace pf {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Rgba color() const { return _color; }
    virtual void SetColor(Rgba c) { _color = c; }
    // Alpha of the colour alone, for fades of one graphic.
    float alpha() const { return _color.a; }
    void SetAlpha(float a) { SetColor({_color.r, _color.g, _color.b, a}); }

    virtual bool raycastTarget() const { return _raycastTarget; }
    virtual void SetRaycastTarget(bool on) { _raycastTarget = on; }

    RectTransform* rectTransform() const;
    // The nearest enabled canvas at or above this object, or null.
    Canvas* canvas() const;

    // Whether a screen point (pixels, origin bottom-left) hits this graphic. The default tests
    // the rect; shapes override it.
    virtual bool HitTest(Vec2 screenPoint) const;
    // Converts a screen point into this graphic's local rect space.
    Vec2 ScreenToLocal(Vec2 screenPoint) const;

    // What the triangles sample.
    virtual UITexRef texture() const { return {}; }
    // Builds the local-space triangles into mb (mb is cleared by the caller).
    virtual void PopulateMesh(UIMeshBuilder& mb);

protected:
    Rgba _color{1, 1, 1, 1};
    bool _raycastTarget = true;
};

}  // namespace pf

namespace pf {

// A graphic that draws nothing and still catches touches over its rect: an invisible touch area.
class EmptyGraphic : public Graphic {
public:
    void PopulateMesh(UIMeshBuilder&) override {}
};

}  // namespace pf
