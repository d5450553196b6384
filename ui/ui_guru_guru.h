#pragma once
// UIGuruGuru: the busy spinner. While its node is visible it turns a ring arc (UIImageCircle on
// the same object) endlessly: the arc's start goes once round clockwise every RotDur seconds while
// its length sweeps 0 → 1 → 0 over Dur seconds per pass, the direction flipping at the end of each
// pass. Every showing restarts from an empty arc at origin 1; hiding stops it where it is. Runs on
// real time, so it keeps turning while the time scale is 0.
#include "platform/scene/object.h"
#include "platform/tween/ease.h"
#include "platform/ui/ui_image_circle.h"
#include "ui/ui_child_h.h"

class UIGuruGuru : public UIChildH {
public:
    float Dur = 1.6f;
    float RotDur = 1.2f;
    pf::tw::Ease ease = pf::tw::Ease::InQuad;

    pf::UIImageCircle* image() const { return _img.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override;

private:
    pf::Handle<pf::UIImageCircle> _img;
};
