#pragma once
// UIImageSimple: an image that never catches touches. Its hit test always fails and its
// raycast-target flag always reads false, whatever is written to it.
#include "platform/ui/ui_image.h"

class UIImageSimple : public pf::UIImage {
public:
    bool raycastTarget() const override { return false; }
    void SetRaycastTarget(bool) override {}
    bool HitTest(pf::Vec2) const override { return false; }
};
