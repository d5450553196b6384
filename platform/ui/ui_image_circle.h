#pragma once
// UIImageCircle: a ring arc drawn inside the rect. Outer radius = half the smaller side, inner
// radius = outer × (1 − thickness). The arc starts at origin × 360° (counter-clockwise from the
// right), covers fillAmount × 360° (or (1 − fillAmount) × 360° when revAngle is set), runs
// counter-clockwise, or clockwise when `clockwise` is set, and is built from
// ceil(covered fraction / divide) equal segments.
//
// Texture coordinates map the ring's bounding square onto the texture; `scale` zooms that mapping
// about the centre (2 shows the middle half of the texture across the ring). The ring catches
// touches on its band (between the radii), whatever part of it is filled.
#include "platform/ui/ui_image.h"

namespace pf {

class UIImageCircle : public UIImage {
public:
    float m_thickness = 0.2f;
    float m_origin = 0.f;
    bool m_clockwise = false;
    bool m_revAngle = false;
    float m_scale = 1.f;
    float m_divide = 1.f / 64.f;

    void SetOrigin(float o) { m_origin = o; }
    void SetClockwise(bool cw) { m_clockwise = cw; }

    bool HitTest(Vec2 screenPoint) const override;
    void PopulateMesh(UIMeshBuilder& mb) override;

    // The arc this image draws for a rect (exposed for tests and the hit test).
    RingArc ArcFor(const Rect& r) const;
};

}  // namespace pf
