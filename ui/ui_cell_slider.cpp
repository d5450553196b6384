/*
 * Carries a touch to a stored setting and back to the screen, for one bar and one knob.
 * AmountAlong, shared by both cells, turns a screen point into an amount from 0 to 1. In the
 * slider, gestures go through moveSlider, which converts the amount to a value, moves the bar and
 * writes the provider. The toggle moves only its knob during a drag and leaves the writing to
 * setVal. OnEnableUI has to come before OnShowed, because it copies the target that the other
 * methods read.
 */
#include "ui/ui_cell_slider.h"

#include "core/tw_helper.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/scene/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_tweens.h"
#include "ui/composite_format.h"
#include "ui/ui_button_actions.h"
#include "ui/ui_pref_btns.h"

#include <algorithm>
#include <cmath>

namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}
// Rounds to the nearest multiple of u, counted from 0 and not from the start of the range; halves
// go up. With u = 0.05, 0.52 gives 10.4 + 0.5, floored to 10, so 0.5. A step of 0 or less leaves x
// as it is.
float Snap(float x, float u) {
    return u > 0.f ? std::floor(x / u + 0.5f) * u : x;
}

// A screen point in the local space of a rectangle (origin at its pivot).
pf::Vec2 ToLocal(const pf::RectTransform* rt, pf::Vec2 screenPos) {
    const pf::Vec3 p = rt->InverseTransformPoint({screenPos.x, screenPos.y, 0.f});
    return {p.x, p.y};
}

// Amount 0 lies at lead × span of the width, and amount 1 lies span further on. The toggle passes
// 0.75 and 0.4, so a touch at 30 % of the track gives 0.3 / 0.4 - 0.75 = 0 and one at 70 % gives
// 1, which keeps the knob centred under the finger.
float AmountAlong(const pf::RectTransform* rt, pf::Vec2 screenPos, float lead, float span) {
    if (!rt) return 0.f;
    const pf::Rect r = rt->rect();
    if (r.width == 0.f) return 0.f;
    const pf::Vec2 local = ToLocal(rt, screenPos);
    return Clamp01((local.x - r.x) / (r.width * span) - lead);
}

}  // namespace

bool InsideValidArea(const pf::RectTransform* area, pf::Vec2 screenPos) {
    if (!area) return false;
    const pf::Rect r = area->rect();
    if (r.width == 0.f || r.height == 0.f) return false;
    const pf::Vec2 local = ToLocal(area, screenPos);
    // The edge itself is outside: with a width of 200, 99 from the pivot passes and 100 fails.
    return std::abs(local.x / r.width) < 0.5f && std::abs(local.y / r.height) < 0.5f;
}

// ---- UICellSlider --------------------------------------------------------------------------------

void UICellSlider::Awake() {
    if (pf::UIImage* img = m_SliderImg.Get()) _rectTra = img->rectTransform();
}

void UICellSlider::OnDestroy() {
    TwHelper::AllKillByID(GetInstanceID());
}

void UICellSlider::OnEnableUI() {
    _target = m_Target;
    ICellSliderCtrlValue* t = target();
    if (t && !t->SholdShowSlider(m_ValID)) {
        if (pf::GameObject* root = m_Root.Get()) root->SetActive(false);
    }
}

void UICellSlider::OnShowed() {
    TwHelper::AllKillByID(GetInstanceID());
    ICellSliderCtrlValue* t = target();
    if (!t) return;
    const float v = t->GetSliderVal(m_ValID);
    _preAmt = valToAmount(v);
    SliderFillAmt(_preAmt);
    updateLabel(v);
}

float UICellSlider::valToAmount(float v) const {
    if (v < m_MidV) return Clamp01((v - m_MinV) / (m_MidV - m_MinV) * 0.5f);
    return Clamp01(0.5f + (v - m_MidV) / (m_MaxV - m_MidV) * 0.5f);
}

float UICellSlider::amountToVal(float a) const {
    if (a < 0.5f) return Snap(m_MinV + (m_MidV - m_MinV) * Clamp01(a / 0.5f), m_UnitLower);
    return Snap(m_MidV + (m_MaxV - m_MidV) * (a - 0.5f) / 0.5f, m_UnitUpper);
}

float UICellSlider::fillAmount() const {
    const pf::UIImage* img = m_SliderImg.Get();
    return img ? img->fillAmount() : 0.f;
}

const std::string& UICellSlider::labelText() const {
    static const std::string kNone;
    const pf::Text* t = m_LogText.Get();
    return t ? t->text() : kNone;
}

void UICellSlider::SliderFillAmt(float amount) {
    // The round trip through the value puts the bar on a step: with the default range 0.26 becomes
    // 0.52, snaps to 0.5 and comes back as 0.25.
    if (m_isSnap) amount = valToAmount(amountToVal(amount));
    pf::UIImage* img = m_SliderImg.Get();
    if (!img || img->fillAmount() == amount) return;
    img->SetFillAmount(amount);
    if (pf::UIImage* base = m_SliderBaseImg.Get()) base->SetFillAmount(1.f - amount);
}

void UICellSlider::writeValue(float v) {
    ICellSliderCtrlValue* t = target();
    if (t && t->GetSliderVal(m_ValID) != v) t->SetSliderVal(m_ValID, v);
}

void UICellSlider::updateLabel(float v) {
    if (v == preLog) return;
    preLog = v;
    if (pf::Text* text = m_LogText.Get()) text->SetText(FormatComposite(m_LogFormat, v * m_LogScale));
}

void UICellSlider::moveSlider(float amt, bool isAnim) {
    // _preAmt is the amount last asked for, before snapping. A finger held outside the valid area
    // keeps asking for the drag's start; returning here lets the first spring-back glide finish
    // instead of restarting it.
    if (amt == _preAmt) return;
    _preAmt = amt;
    const float v = amountToVal(amt);
    if (m_isSnap) amt = valToAmount(v);
    const int id = GetInstanceID();
    // Without this an older glide would go on writing the bar, and the provider too under
    // m_UseOutputTween, against the new move.
    TwHelper::AllKillByID(id);
    if (isAnim) {
        if (pf::UIImage* img = m_SliderImg.Get())
            pf::DOFillAmount(img, amt, ANIM_DUR).SetEase(pf::tw::Ease::OutCubic).SetUpdate(true).SetId(id);
        if (pf::UIImage* base = m_SliderBaseImg.Get())
            pf::DOFillAmount(base, 1.f - amt, ANIM_DUR)
                .SetEase(pf::tw::Ease::OutCubic)
                .SetUpdate(true)
                .SetId(id);
        ICellSliderCtrlValue* t = target();
        // With the output tween the provider glides to v along with the bar; otherwise it gets v
        // at once. The callback holds a copy of the container and the id, not the cell, and looks
        // the provider up again at each step.
        if (m_UseOutputTween && t) {
            const int32_t valId = m_ValID;
            ISliderCtrlValueContainer ref = _target;
            pf::tw::Value(t->GetSliderVal(valId), v, ANIM_DUR,
                          [ref, valId](float x) {
                              if (ICellSliderCtrlValue* p = ref.Get(); p && p->GetSliderVal(valId) != x)
                                  p->SetSliderVal(valId, x);
                          })
                .SetEase(pf::tw::Ease::OutCubic)
                .SetUpdate(true)
                .SetTarget(t)
                .SetId(id);
        } else {
            writeValue(v);
        }
    } else {
        SliderFillAmt(amt);
        writeValue(v);
    }
    updateLabel(v);
    UISavePrefsOnHide::SetSaveFlag();
}

float UICellSlider::touchAmount(pf::Vec2 screenPos) const {
    return AmountAlong(_rectTra.Get(), screenPos, 0.f, 1.f);
}

void UICellSlider::ResetToDefault() {
    if (ICellSliderCtrlValue* t = target()) moveSlider(valToAmount(t->GetSliderDefault(m_ValID)), true);
}

void UICellSlider::OnFirstTchBeginDrag(PointerData& p) {
    // Has to be read before moveSlider changes the bar: leaving the valid area or cancelling
    // returns to this amount.
    _amtWhenDragStart = fillAmount();
    moveSlider(touchAmount(p.position), true);
    ButtonHaptic::Selection();
}

void UICellSlider::OnFirstTchDrag(PointerData& p, bool) {
    if (p.dragTarget() != gameObject()) return;
    if (InsideValidArea(m_ValidArea.Get(), p.position))
        moveSlider(touchAmount(p.position), false);
    else
        moveSlider(_amtWhenDragStart, true);
}

void UICellSlider::OnFirstTchCancelDrag(PointerData&) {
    moveSlider(_amtWhenDragStart, true);
}

void UICellSlider::OnFirstTchUpInside(PointerData& p) {
    moveSlider(touchAmount(p.position), true);
    ButtonHaptic::Selection();
}

// ---- UICellToggle --------------------------------------------------------------------------------

void UICellToggle::Awake() {
    if (pf::Graphic* g = m_ToggleThumb.Get()) _thumbTra = g->rectTransform();
}

void UICellToggle::OnEnableUI() {
    _target = m_Target;
    ICellToggleCtrlValue* t = target();
    if (t && !t->SholdShowToggle(m_ValID)) {
        if (pf::GameObject* root = m_Root.Get()) root->SetActive(false);
    }
}

void UICellToggle::OnShowed() {
    showCurrent();
}

void UICellToggle::showCurrent() {
    if (ICellToggleCtrlValue* t = target()) ChangeFig(t->GetToggleVal(m_ValID));
}

void UICellToggle::knobTo(float t) {
    _knob = t;
    if (pf::RectTransform* knob = _thumbTra.Get()) {
        // The width stays 0.6 while the knob slides: the anchors are 0 and 0.6 at t = 0, 0.2 and
        // 0.8 at 0.5, 0.4 and 1 at 1.
        knob->SetAnchorMin({BLANK_W * t, 0.f});
        knob->SetAnchorMax({THUMB_W + (1.f - THUMB_W) * t, 1.f});
    }
    if (m_OnKnob) m_OnKnob(*this, t);
}

float UICellToggle::touchAmount(pf::Vec2 screenPos) const {
    return AmountAlong(m_BaseRectTra.Get(), screenPos, (THUMB_W / 2.f) / BLANK_W, BLANK_W);
}

void UICellToggle::setVal(bool val) {
    // Placed even when the value will not change, since a drag may have left the knob part-way.
    ChangeFig(val);
    ICellToggleCtrlValue* t = target();
    if (!t || t->GetToggleVal(m_ValID) == val) return;
    t->SetToggleVal(m_ValID, val);
    // Read back because the provider may not have taken the value; the knob then returns to what
    // it holds and no save is flagged.
    const bool now = t->GetToggleVal(m_ValID);
    ChangeFig(now);
    if (now == val) UISavePrefsOnHide::SetSaveFlag();
}

void UICellToggle::decide(PointerData& p) {
    ButtonHaptic::Selection();
    ICellToggleCtrlValue* t = target();
    if (!t) return;
    // Before QUICK_TAP has passed the release position is ignored. After it, the exact middle
    // counts as off.
    if (pf::Time::realtimeSinceStartup() - p.clickTime < QUICK_TAP)
        setVal(!t->GetToggleVal(m_ValID));
    else
        setVal(touchAmount(p.position) > 0.5f);
}

void UICellToggle::ResetToDefault() {
    if (ICellToggleCtrlValue* t = target()) setVal(t->GetToggleDefault(m_ValID));
}

void UICellToggle::OnFirstTchBeginDrag(PointerData& p) {
    knobTo(touchAmount(p.position));
}

void UICellToggle::OnFirstTchDrag(PointerData& p, bool) {
    if (p.dragTarget() != gameObject()) return;
    if (InsideValidArea(m_ValidArea.Get(), p.position))
        knobTo(touchAmount(p.position));
    else
        showCurrent();
}

void UICellToggle::OnFirstTchEndDrag(PointerData& p) {
    if (InsideValidArea(m_ValidArea.Get(), p.position))
        decide(p);
    else
        showCurrent();
}

void UICellToggle::OnFirstTchCancelDrag(PointerData&) {
    showCurrent();
}

void UICellToggle::OnFirstTchUpInside(PointerData& p) {
    // During a drag the decision belongs to OnFirstTchEndDrag; deciding in both places would flip
    // a quick release twice.
    if (!p.dragging) decide(p);
}
