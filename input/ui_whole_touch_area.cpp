/*
 * Turns pointer events into world-space samples for PtclTchCtrler and keeps the focus flag and a
 * travelled distance for each pointer id. A press or a passed touch zeroes the distance, drags add
 * to it and the lift reports it. The controller is looked up at every sample, and without one the
 * focus and distance are still kept.
 */
#include "input/ui_whole_touch_area.h"

#include "fluid/ptcl_tch_ctrler.h"
#include "input/h_input_module.h"
#include "platform/scene/time.h"
#include "screen/sc_size_m.h"

#include <glm/geometric.hpp>

namespace {

pf::Vec2 World(pf::Vec2 screen) {
    return ScSizeM::ScrnPosToWldPos(screen);
}
float HoldTime(const PointerData& p) {
    return pf::Time::realtimeSinceStartup() - p.clickTime;
}

}  // namespace

void UIWholeTouchArea::initedSton() {
    // Finger ids are small and reused, plus the mouse's 100: a few entries cover every run.
    _dicMoveAmt.reserve(16);
}

void UIWholeTouchArea::SetIsFocused(bool value) {
    // Setting the same value again neither restarts the focus timer nor calls the subscribers.
    if (value == _isFocused) return;
    _isFocused = value;
    __focusedChangeTime = pf::Time::time();
    s_evtFocused.Invoke(value);
}

float UIWholeTouchArea::TimeSinceFocusChanged() const {
    return pf::Time::time() - __focusedChangeTime;
}

// The reference points into the vector and a later new id may reallocate it, so use it at once and
// don't store it.
float& UIWholeTouchArea::moveAmt(int pointerId) {
    for (auto& e : _dicMoveAmt) {
        if (e.first == pointerId) return e.second;
    }
    _dicMoveAmt.emplace_back(pointerId, 0.f);
    return _dicMoveAmt.back().second;
}

float UIWholeTouchArea::MoveAmt(int pointerId) const {
    for (const auto& e : _dicMoveAmt) {
        if (e.first == pointerId) return e.second;
    }
    return 0.f;
}

void UIWholeTouchArea::ReceivePassTch(PointerData& p) {
    p.SetDragTarget(gameObject());
    p.SetPressTarget(gameObject());
    SetIsFocused(true);
    // A passed touch had its press elsewhere, so its distance starts here; an old one under a
    // reused id would otherwise count.
    moveAmt(p.pointerId) = 0.f;
}

void UIWholeTouchArea::OnPointerDown(pf::PointerEventData& p) {
    SetIsFocused(true);
    moveAmt(p.pointerId) = 0.f;
    if (PtclTchCtrler* t = PtclTchCtrler::ST()) t->TchKeep(World(p.position), 0.f);
}

void UIWholeTouchArea::OnTchStay(PointerData& p) {
    if (PtclTchCtrler* t = PtclTchCtrler::ST()) t->TchKeep(World(p.position), HoldTime(p));
}

void UIWholeTouchArea::OnTchDrag(PointerData& p, bool isBegin) {
    if (isBegin) return;
    const pf::Vec2 end = World(p.position);
    // Both ends are converted before subtracting, so the length is in world units. Position (110,
    // 50) with delta (10, 0) gives a start of (100, 50).
    const pf::Vec2 stt = World(p.position - p.delta);
    const float amt = glm::length(end - stt);
    moveAmt(p.pointerId) += amt;
    if (PtclTchCtrler* t = PtclTchCtrler::ST()) t->TchDrag(stt, end, amt, HoldTime(p));
}

void UIWholeTouchArea::OnPointerUp(pf::PointerEventData& p) {
    HInputModule* m = HInputModule::ST();
    // The lifting pointer is still counted here: of two fingers, the first to lift sees 2 and
    // keeps the focus, the second sees 1 and ends it.
    if (_isFocused && m && m->TchPCnt() == 1) SetIsFocused(false);
    if (PtclTchCtrler* t = PtclTchCtrler::ST())
        t->TchEnd(World(p.position), HoldTime(p), moveAmt(p.pointerId));
}

void UIWholeTouchArea::OnTchReset(PointerData&) {
    SetIsFocused(false);
}
