/*
 * Switches between pages by writing alpha and touch flags, either at once through setFig or by
 * tweens that end in the same setFig calls. Every switch goes through swapGroup, which first
 * clears what the previous one left running. The plain form applies its default page on Awake; the
 * tabbed form does so on enabling and again when shown after a long enough absence. Page i and tab
 * i share an index, and the tab hooks are called right alongside the page changes.
 */
#include "ui/ui_swap_contents.h"

#include "core/tw_helper.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/scene/time.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_tweens.h"
#include "ui/canvas_group_h.h"

#include <algorithm>

// --- common ------------------------------------------------------------------------------------

void UISwapBase::OnDestroy() { TwHelper::AllKillByID(_insID()); }

void UISwapBase::swapGroup(int idx, bool isAnim) {
    // Comes first because setFigTab and animTab index the lists built here. The kill that follows
    // also drops the earlier switch's completion, which would otherwise write its old idx over the
    // new one.
    prepareTabs();
    TwHelper::AllKillByID(_insID());
    if (isAnim) {
        startAnim(idx);
        return;
    }
    for (int i = 0; i < static_cast<int>(m_ContentsList.size()); ++i) setFig(i, i == idx);
}

void UISwapBase::startAnim(int idx) {
    // With the base defaults this is max(0 + 0.2, 0.1 + 0.25) = 0.35 s; UISwapMenuPage has no show
    // delay and gets 0.25 s.
    const float total = std::max(m_DelayHide + m_DurHide, m_DelayShow + m_DurShow);
    if (total <= 0.f) {
        // Nothing to animate: the final state at once (touch flags included).
        onComplete(idx);
        return;
    }
    // One timer ends the switch instead of tween callbacks, because a page already at its target
    // has no tween to report from.
    TwHelper::DelayActRT(_insID(), total, [this, idx]() { onComplete(idx); });
    for (int i = 0; i < static_cast<int>(m_ContentsList.size()); ++i) {
        const bool incoming = i == idx;
        const float dur = incoming ? m_DurShow : m_DurHide;
        const float delay = incoming ? m_DelayShow : m_DelayHide;
        const pf::tw::Ease ease = incoming ? m_EaseShow : m_EaseHide;
        if (CanvasGroupH* page = m_ContentsList[static_cast<size_t>(i)].Get()) {
            page->SetBlocksRaycasts(incoming && m_CanTchWhile);
            const float target = incoming ? 1.f : 0.f;
            if (page->alpha() != target) {
                page->DOFade(target, dur).SetDelay(delay).SetEase(ease).SetUpdate(true).SetId(_insID());
            }
        }
        animTab(i, incoming, dur, delay, ease);
    }
}

void UISwapBase::onComplete(int idx) {
    // A tween not quite finished when the timer fires would go on writing over the final state, so
    // all are killed first.
    TwHelper::AllKillByID(_insID());
    for (int i = 0; i < static_cast<int>(m_ContentsList.size()); ++i) setFig(i, i == idx);
}

void UISwapBase::setFig(int i, bool isOn) {
    if (CanvasGroupH* page = m_ContentsList[static_cast<size_t>(i)].Get()) {
        page->SetAlpha(isOn ? 1.f : 0.f);
        page->SetBlocksRaycasts(isOn);
    }
    // Outside the page check, so a tab is updated even when its page handle is empty.
    setFigTab(i, isOn);
}

// --- UISwapContents ----------------------------------------------------------------------------

void UISwapContents::Awake() {
    // The default index of -1 is out of range and leaves the pages as the scene set them.
    if (InRange(m_DefaultContentIdx)) swapGroup(m_DefaultContentIdx, false);
}

// --- UISwapMenuPage ----------------------------------------------------------------------------

void UISwapMenuPage::prepareTabs() {
    if (_tabsBuilt) return;
    // Both OnEnableUI and swapGroup come here, and only the first call builds.
    _tabsBuilt = true;
    _btnGraList.clear();
    _btnCGList.clear();
    std::vector<pf::Graphic*> found;
    for (const auto& btn : m_MenuBtns) {
        std::vector<pf::Handle<pf::Graphic>> graphics;
        pf::Handle<pf::CanvasGroup> group;
        if (pf::RectTransform* t = btn.Get()) {
            t->gameObject()->GetComponentsInChildren<pf::Graphic>(found, false);
            for (pf::Graphic* g : found) graphics.emplace_back(g);
            pf::CanvasGroup* cg = t->gameObject()->GetComponent<pf::CanvasGroup>();
            if (!cg) cg = t->gameObject()->AddComponent<pf::CanvasGroup>();
            group = cg;
        }
        // Pushed for an empty button handle too, which keeps both lists in step with m_MenuBtns
        // and so with the page indices.
        _btnGraList.push_back(std::move(graphics));
        _btnCGList.push_back(group);
    }
}

void UISwapMenuPage::animTab(int i, bool incoming, float dur, float delay, pf::tw::Ease ease) {
    // There may be fewer tabs than pages; a page without one is faded alone.
    if (i < 0 || i >= static_cast<int>(_btnCGList.size())) return;
    pf::CanvasGroup* cg = _btnCGList[static_cast<size_t>(i)].Get();
    if (!cg) return;
    // Tabs take no presses during the fade; setFigTab opens them again at the end, except the
    // highlighted one.
    cg->SetBlocksRaycasts(false);
    const pf::Rgba target = incoming ? m_BtnColorHi : m_BtnColorDf;
    for (const auto& h : _btnGraList[static_cast<size_t>(i)]) {
        pf::Graphic* g = h.Get();
        if (!g || g->color() == target) continue;
        pf::DOColor(g, target, dur).SetDelay(delay).SetEase(ease).SetUpdate(true).SetId(_insID());
    }
}

void UISwapMenuPage::setFigTab(int i, bool isOn) {
    if (i < 0 || i >= static_cast<int>(_btnCGList.size())) return;
    pf::CanvasGroup* cg = _btnCGList[static_cast<size_t>(i)].Get();
    if (!cg) return;
    for (const auto& h : _btnGraList[static_cast<size_t>(i)]) {
        if (pf::Graphic* g = h.Get()) g->SetColor(isOn ? m_BtnColorHi : m_BtnColorDf);
    }
    cg->SetBlocksRaycasts(!isOn);
}

void UISwapMenuPage::OnEnableUI() {
    prepareTabs();
    if (InRange(m_DefaultContentIdx)) swapGroup(m_DefaultContentIdx, false);
}

void UISwapMenuPage::OnShowed() {
    // With the default 5 s, a menu hidden at 20 s and shown at 23 s keeps its page (3 > 5 fails),
    // while one shown at 26 s returns to the default. The starting _prevTime of -10000 makes the
    // first showing count as a long absence.
    if (pf::Time::realtimeSinceStartup() - _prevTime > m_RememberPageTime) swapGroup(m_DefaultContentIdx, false);
}

void UISwapMenuPage::OnHided() { _prevTime = pf::Time::realtimeSinceStartup(); }

void UISwapMenuPage::OnDestroy() {
    // The base goes first, so the tweens and the delayed completion are stopped before the tab
    // groups are released.
    UISwapBase::OnDestroy();
    for (auto& h : _btnCGList) {
        if (pf::CanvasGroup* cg = h.Get()) pf::Object::Destroy(cg);
        h.Reset();
    }
}
