#pragma once
// UIRoundRect: a plain-coloured rectangle with rounded corners, drawn as a triangle fan with a thin
// feathered rim (alpha falling to 0 over about one screen pixel), so its edges look smooth at any
// scale without a texture. `radius` is in the rect's own units and is limited to half the shorter
// side (a square with a large radius is a disc). An optional outline is drawn inside the edge.
// The hit test is the rounded shape.
#include "platform/ui/graphic.h"

namespace pf {

class UIRoundRect : public Graphic {
public:
    float radius = 24.f;
    int cornerSegments = 10;
    float outlineWidth = 0.f;  // rect units; 0 = none
    Rgba outlineColor{1, 1, 1, 1};

    void SetRadius(float r) { radius = r; }
    bool HitTest(Vec2 screenPoint) const override;
    void PopulateMesh(UIMeshBuilder& mb) override;
};

}  // namespace pf
