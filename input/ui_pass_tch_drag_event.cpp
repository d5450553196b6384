/*
 * Each handler casts the stored catcher to the interface it needs, so a catcher that implements
 * only some of them just misses the other events. _isTching goes up on touch down and comes down
 * on up, cancel or a completed pass, and OnHided reads it to see whether a touch is left to give
 * away. A long drag and a hide both end in completePass, which moves the pointer before it cancels
 * the neighbours.
 */
#include "input/ui_pass_tch_drag_event.h"

#include "input/h_input_module.h"
#include "platform/scene/game_object.h"
#include "screen/sc_size_m.h"

#include <cmath>

void UIPassTchDragEvent::init() {
    // Awake and OnShowed both come here. Once a catcher is held the lists stay as they are; until
    // then every show searches again, and assign replaces the old lists so that nothing is entered
    // twice.
    if (_target.Get()) return;
    _target = gameObject()->GetComponentInParent<ITchDragEventPassCatcher>(true);
    std::vector<IFirstTchCancelHandler*> cancels;
    gameObject()->GetComponents<IFirstTchCancelHandler>(cancels);
    _cancelAry.assign(cancels.begin(), cancels.end());
    std::vector<IFirstTchDragHandler*> drags;
    gameObject()->GetComponents<IFirstTchDragHandler>(drags);
    _cancelDragAry.assign(drags.begin(), drags.end());
    _x = static_cast<int>(Axis);
}

void UIPassTchDragEvent::OnFirstTchDown(PointerData& p) {
    _isTching = true;
    if (auto* t = dynamic_cast<IFirstTchHandler*>(_target.Get())) t->OnFirstTchDown(p);
}

void UIPassTchDragEvent::OnFirstTchUp(PointerData& p) {
    _isTching = false;
    if (auto* t = dynamic_cast<IFirstTchHandler*>(_target.Get())) t->OnFirstTchUp(p);
}

void UIPassTchDragEvent::OnFirstTchCancel(PointerData& p) {
    _isTching = false;
    if (auto* t = dynamic_cast<IFirstTchCancelHandler*>(_target.Get())) t->OnFirstTchCancel(p);
}

void UIPassTchDragEvent::OnFirstTchBeginDrag(PointerData& p) {
    if (auto* t = dynamic_cast<IFirstTchDragHandler*>(_target.Get())) t->OnFirstTchBeginDrag(p);
}

void UIPassTchDragEvent::OnFirstTchDrag(PointerData& p, bool isBegin) {
    if (auto* t = dynamic_cast<IFirstTchDragHandler*>(_target.Get())) t->OnFirstTchDrag(p, isBegin);
    // The distance becomes a fraction of the short side: at 1000 pixels and the default 0.15, a
    // 150 pixel move stays here and 151 passes.
    const float moved = std::fabs(p.pressPosition[_x] - p.position[_x]) * ScSizeM::RevScrnShort;
    if (ThretholdDragPass < moved) completePass(p);
}

void UIPassTchDragEvent::OnFirstTchEndDrag(PointerData& p) {
    if (auto* t = dynamic_cast<IFirstTchDragHandler*>(_target.Get())) t->OnFirstTchEndDrag(p);
}

void UIPassTchDragEvent::OnFirstTchCancelDrag(PointerData& p) {
    if (auto* t = dynamic_cast<IFirstTchDragHandler*>(_target.Get())) t->OnFirstTchCancelDrag(p);
}

void UIPassTchDragEvent::completePass(PointerData& p) {
    ITchDragEventPassCatcher* target = _target.Get();
    // A refusal changes nothing, so the next drag event tries again.
    if (!target || !target->CanReceivePassTch()) return;
    pf::GameObject* go = target->GameObj();
    p.SetDragTarget(go);
    p.SetPressTarget(go);
    // This element no longer holds the touch.
    _isTching = false;
    for (const auto& h : _cancelAry) {
        IFirstTchCancelHandler* c = h.Get();
        // This component is in its own list, and calling it would forward the cancel to the
        // catcher that has just taken the touch.
        if (c && c != static_cast<IFirstTchCancelHandler*>(this)) c->OnFirstTchCancel(p);
    }
    for (const auto& h : _cancelDragAry) {
        IFirstTchDragHandler* d = h.Get();
        if (d && d != static_cast<IFirstTchDragHandler*>(this)) d->OnFirstTchCancelDrag(p);
    }
}

void UIPassTchDragEvent::OnHided() {
    if (!_isTching) return;
    PointerData* v = HInputModule::GetValidP();
    // The valid pointer may be pressing another object, and that touch must not be moved.
    if (v && v->pressTarget() == gameObject()) completePass(*v);
}
