#pragma once
// Tween shortcuts for UI values: canvas-group alpha, graphic colour and alpha, image fill amount
// and local scale. Each tween has its object as target and is linked to it, so it stops quietly
// when the object is destroyed. The caller sets id, ease, time mode and callbacks as usual.
#include "platform/scene/transform.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_image.h"

namespace pf {

inline tw::Tween DOFade(CanvasGroup* g, float to, float duration) {
    return tw::To(g, &CanvasGroup::alpha, &CanvasGroup::SetAlpha, to, duration).SetLinkedObject(g->GetInstanceID());
}

inline tw::Tween DOColor(Graphic* g, Rgba to, float duration) {
    return tw::To([g]() { return g->color(); }, [g](Rgba c) { g->SetColor(c); }, to, duration)
        .SetTarget(g)
        .SetLinkedObject(g->GetInstanceID());
}

inline tw::Tween DOFade(Graphic* g, float to, float duration) {
    return tw::To([g]() { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, to, duration)
        .SetTarget(g)
        .SetLinkedObject(g->GetInstanceID());
}

inline tw::Tween DOFillAmount(UIImage* img, float to, float duration) {
    return tw::To(img, &UIImage::fillAmount, &UIImage::SetFillAmount, to, duration)
        .SetLinkedObject(img->GetInstanceID());
}

inline tw::Tween DOScale(Transform* t, Vec3 to, float duration) {
    return tw::To([t]() { return t->localScale(); }, [t](Vec3 s) { t->SetLocalScale(s); }, to, duration)
        .SetTarget(t)
        .SetLinkedObject(t->GetInstanceID());
}

inline tw::Tween DOScale(Transform* t, float to, float duration) { return DOScale(t, Vec3(to), duration); }

}  // namespace pf
