#include "ui/ui_toggle_show.h"

#include "core/tw_helper.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_tweens.h"
#include "ui/canvas_group_h.h"

// --- UIToggleShow ------------------------------------------------------------------------------

pf::CanvasGroup* UIToggleShow::cg() {
    if (pf::CanvasGroup* g = _cg.Get()) return g;
    pf::RectTransform* t = m_Target.Get();
    if (!t) return nullptr;
    pf::CanvasGroup* g = t->gameObject()->GetComponent<pf::CanvasGroup>();
    if (!g) g = t->gameObject()->AddComponent<pf::CanvasGroup>();
    _cg = g;
    return g;
}

void UIToggleShow::Awake() {
    if (m_DefaultVal != DefaultTyp::NotSet) set(m_DefaultVal == DefaultTyp::Show, false);
}

void UIToggleShow::OnDestroy() {
    TwHelper::AllKillByID(GetInstanceID());
    if (pf::CanvasGroup* g = _cg.Get()) pf::Object::Destroy(g);
    _cg.Reset();
}

void UIToggleShow::ToggleShow(bool isAnim) {
    pf::CanvasGroup* g = cg();
    if (!g) return;
    set(g->alpha() < 0.5f, isAnim);
}

void UIToggleShow::set(bool isShow, bool isAnim) {
    const int id = GetInstanceID();
    if (isAnim) {
        TwHelper::DelayActRT(id, isShow ? m_DelayShow : m_DelayHide, [this, isShow]() { startAnim(isShow); });
        return;
    }
    TwHelper::AllKillByID(id);
    setFig(isShow);
}

void UIToggleShow::startAnim(bool isShow) {
    const int id = GetInstanceID();
    TwHelper::AllKillByID(id);
    pf::CanvasGroup* g = cg();
    if (!g) return;
    g->SetBlocksRaycasts(m_CanTchAlways || m_CanTchWhile);
    pf::DOFade(g, isShow ? m_ShowAlpha : m_HideAlpha, isShow ? m_DurShow : m_DurHide)
        .SetEase(isShow ? m_EaseShow : m_EaseHide)
        .SetId(id)
        .SetUpdate(true)
        .OnComplete([this, isShow]() { setFig(isShow); });
}

void UIToggleShow::setFig(bool isShow) {
    pf::CanvasGroup* g = cg();
    if (!g) return;
    g->SetAlpha(isShow ? m_ShowAlpha : m_HideAlpha);
    g->SetBlocksRaycasts(isShow || m_CanTchAlways);
}

// --- UIToggleGrp -------------------------------------------------------------------------------

void UIToggleGrp::Awake() {
    CanvasGroupH* target = m_Target.Get();
    // The toggle belongs to the node above the one it controls.
    if (target && target->gameObject() == gameObject()) _findCGrpHExcludeSelf = true;
    if (m_DefaultVal != DefaultTyp::NotSet) set(m_DefaultVal == DefaultTyp::Show, false);
}

void UIToggleGrp::OnDestroy() { TwHelper::AllKillByID(GetInstanceID()); }

void UIToggleGrp::ToggleShow(bool isAnim) {
    CanvasGroupH* t = m_Target.Get();
    if (!t) return;
    set(t->alpha() < 0.5f, isAnim);
}

void UIToggleGrp::set(bool isShow, bool isAnim) {
    const int id = GetInstanceID();
    if (isAnim) {
        TwHelper::DelayActRT(id, isShow ? m_DelayShow : m_DelayHide, [this, isShow]() { startAnim(isShow); });
        return;
    }
    TwHelper::AllKillByID(id);
    setFig(isShow);
}

void UIToggleGrp::startAnim(bool isShow) {
    const int id = GetInstanceID();
    TwHelper::AllKillByID(id);
    CanvasGroupH* t = m_Target.Get();
    if (!t) return;
    t->SetBlocksRaycasts(m_CanTchAlways || m_CanTchWhile);
    t->DOFade(isShow ? m_ShowAlpha : m_HideAlpha, isShow ? m_DurShow : m_DurHide)
        .SetEase(isShow ? m_EaseShow : m_EaseHide)
        .SetId(id)
        .SetUpdate(true)
        .OnComplete([this, isShow]() { setFig(isShow); });
}

void UIToggleGrp::setFig(bool isShow) {
    CanvasGroupH* t = m_Target.Get();
    if (!t) return;
    t->SetAlpha(isShow ? m_ShowAlpha : m_HideAlpha);
    t->SetBlocksRaycasts(isShow || m_CanTchAlways);
}
