/*
 * Implements the show and hide steps once as a template and binds them to two kinds of target. A
 * request goes through set, which either calls setFig directly or schedules startAnim, whose fade
 * ends in setFig. Both paths therefore finish with the same alpha and touch flag. The owner
 * supplies the target through fadeTarget and its instance id as the key for stopping pending work.
 */
#include "ui/ui_toggle_show.h"

#include "core/tw_helper.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_tweens.h"
#include "ui/canvas_group_h.h"

namespace {

// A new fade of the faded object's alpha; the caller sets id, ease, time mode and callbacks.
pf::tw::Tween FadeAlpha(pf::CanvasGroup* g, float to, float duration) { return pf::DOFade(g, to, duration); }
// Two overloads under one name let startAnim fade either type of target, though one is driven by a
// free function and the other by its own member.
pf::tw::Tween FadeAlpha(CanvasGroupH* t, float to, float duration) { return t->DOFade(to, duration); }

}  // namespace

// --- shared steps ------------------------------------------------------------------------------

template <class Owner>
void ToggleShowSteps<Owner>::ToggleShow(bool isAnim) {
    // The choice flips only if m_HideAlpha is below 0.5 and m_ShowAlpha is not. During a fade the
    // momentary alpha decides: at 0.3 on the way out, the toggle shows again.
    auto* t = owner().fadeTarget();
    if (!t) return;
    set(t->alpha() < 0.5f, isAnim);
}

template <class Owner>
void ToggleShowSteps<Owner>::set(bool isShow, bool isAnim) {
    const int id = owner().GetInstanceID();
    if (isAnim) {
        TwHelper::DelayActRT(id, isShow ? m_DelayShow : m_DelayHide, [this, isShow]() { startAnim(isShow); });
        return;
    }
    TwHelper::AllKillByID(id);
    setFig(isShow);
}

template <class Owner>
void ToggleShowSteps<Owner>::startAnim(bool isShow) {
    const int id = owner().GetInstanceID();
    // Stops the toggle's earlier fade, so that two do not drive the same alpha.
    TwHelper::AllKillByID(id);
    auto* t = owner().fadeTarget();
    if (!t) return;
    // With the defaults a target being hidden still takes touches for the 0.25 s of the fade and
    // loses them in setFig.
    t->SetBlocksRaycasts(m_CanTchAlways || m_CanTchWhile);
    FadeAlpha(t, isShow ? m_ShowAlpha : m_HideAlpha, isShow ? m_DurShow : m_DurHide)
        .SetEase(isShow ? m_EaseShow : m_EaseHide)
        .SetId(id)
        .SetUpdate(true)
        .OnComplete([this, isShow]() { setFig(isShow); });
}

template <class Owner>
void ToggleShowSteps<Owner>::setFig(bool isShow) {
    auto* t = owner().fadeTarget();
    if (!t) return;
    t->SetAlpha(isShow ? m_ShowAlpha : m_HideAlpha);
    t->SetBlocksRaycasts(isShow || m_CanTchAlways);
}

// The template bodies are visible only in this file, so another owner type needs its own
// instantiation here, matched by an extern declaration in the header, or it will not link.
template class ToggleShowSteps<UIToggleShow>;
template class ToggleShowSteps<UIToggleGrp>;

// --- UIToggleShow ------------------------------------------------------------------------------

pf::CanvasGroup* UIToggleShow::cg() {
    // If the cached group has gone, the handle is empty and the lookup below runs again.
    if (pf::CanvasGroup* g = _cg.Get()) return g;
    pf::RectTransform* t = m_Target.Get();
    if (!t) return nullptr;
    pf::CanvasGroup* g = t->gameObject()->GetComponent<pf::CanvasGroup>();
    if (!g) g = t->gameObject()->AddComponent<pf::CanvasGroup>();
    _cg = g;
    return g;
}

pf::CanvasGroup* UIToggleShow::fadeTarget() { return cg(); }

void UIToggleShow::Awake() { applyDefault(); }

void UIToggleShow::OnDestroy() {
    // Pending calls and fades hold a plain this pointer, so they must be stopped before the toggle
    // goes away.
    TwHelper::AllKillByID(GetInstanceID());
    if (pf::CanvasGroup* g = _cg.Get()) pf::Object::Destroy(g);
    _cg.Reset();
}

// --- UIToggleGrp -------------------------------------------------------------------------------

CanvasGroupH* UIToggleGrp::fadeTarget() { return m_Target.Get(); }

void UIToggleGrp::Awake() {
    // Settled in Awake, before OnEnable resolves the node, because UIChildH caches what it finds
    // and a later change of the flag would not move it.
    CanvasGroupH* target = m_Target.Get();
    // The toggle belongs to the node above the one it controls.
    if (target && target->gameObject() == gameObject()) _findCGrpHExcludeSelf = true;
    applyDefault();
}

void UIToggleGrp::OnDestroy() { TwHelper::AllKillByID(GetInstanceID()); }
