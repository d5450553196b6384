/*
 * Animates the ring with two endless tweens under the component's one instance id, so a single
 * kill by id stops both on hiding, before a restart and on destruction.
 */
#include "ui/ui_guru_guru.h"

#include "core/tw_helper.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui_tweens.h"

void UIGuruGuru::Awake() { _img = gameObject()->GetComponent<pf::UIImageCircle>(); }

void UIGuruGuru::OnDestroy() { TwHelper::AllKillByID(GetInstanceID()); }

void UIGuruGuru::OnShowed() {
    pf::UIImageCircle* img = _img.Get();
    if (!img) return;
    const int id = GetInstanceID();
    img->SetClockwise(true);
    img->SetFillAmount(0.f);
    img->SetOrigin(1.f);
    TwHelper::AllKillByID(id);
    // Each loop runs the origin from 1 to 0 and jumps back to 1, the same point of the ring, so
    // the turn shows no break.
    pf::tw::Value(1.f, 0.f, RotDur, [this](float v) {
        if (pf::UIImageCircle* i = _img.Get()) i->SetOrigin(v);
    })
        .SetEase(pf::tw::Ease::Linear)
        .SetTarget(this)
        .SetId(id)
        .SetUpdate(true)
        .SetLinkedObject(img->GetInstanceID())
        .SetLoops(-1, pf::tw::LoopType::Restart);
    pf::DOFillAmount(img, 1.f, Dur)
        .SetEase(ease)
        .SetTarget(this)
        .SetId(id)
        .SetUpdate(true)
        .SetLoops(-1, pf::tw::LoopType::Yoyo)
        .OnStepComplete([this]() {
            // Steps end at fill 1 and fill 0 in turn: with Dur 1.6, growing and shrinking takes
            // 3.2 s and flips the direction twice.
            if (pf::UIImageCircle* i = _img.Get()) i->SetClockwise(!i->m_clockwise);
        });
}

void UIGuruGuru::OnHided() { TwHelper::AllKillByID(GetInstanceID()); }
