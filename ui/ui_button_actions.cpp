/*
 * Turns releases inside a button into runs of a UIActionList, each behind its own test of press
 * time, tap count or typed digits. For codes, UIButtonOnStreamAction::Start puts a child component
 * on each key it finds, the child passes its sibling index to Tapped, and Tapped gathers digits
 * until the last symbol arrives. m_Stream must be set before Start, which takes that symbol from
 * it.
 */
#include "ui/ui_button_actions.h"

#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

#include <string>

void UIButtonOnClickAction::OnFirstTchUpInside(PointerData&) {
    ButtonHaptic::Selection();
    OnClickActions.Invoke();
}

void UIButtonOnTapAction::OnFirstTchUpInside(PointerData& p) {
    if (pf::Time::realtimeSinceStartup() - p.clickTime > TAP_TIME) return;
    ButtonHaptic::Selection();
    OnClickActions.Invoke();
}

void UIButtonOnTapsAction::OnFirstTchUpInside(PointerData& p) {
    tchTime.push_back(p.clickTime);
    if (static_cast<int>(tchTime.size()) < m_TapsCnt) return;
    // Only the oldest press is dropped, so the next tap can still complete a series. With 5 taps
    // in 1.5 s, presses at 0, 0.5, 1, 1.4 and 1.6 span 1.6, so 0 goes; a press at 1.9 then spans
    // 1.4 from 0.5 and fires.
    if (tchTime.back() - tchTime.front() >= m_Duration) {
        tchTime.erase(tchTime.begin());
        return;
    }
    ButtonHaptic::Selection();
    OnClickActions.Invoke();
    tchTime.clear();
}

void UIButtonOnStreamActionChild::Setup(UIButtonOnStreamAction* ctrler, int siblingIdx) {
    _ctrler = ctrler;
    _siblingIdx = siblingIdx;
}

void UIButtonOnStreamActionChild::OnFirstTchUpInside(PointerData&) {
    if (UIButtonOnStreamAction* c = _ctrler.Get()) c->Tapped(_siblingIdx);
}

void UIButtonOnStreamAction::Start() {
    _lastStr = m_Stream.empty() ? std::string() : m_Stream.substr(m_Stream.size() - 1);
    std::vector<pf::GameObject*> keys;
    gameObject()->VisitDepthFirst(false, [&](pf::GameObject* g) {
        if (g != gameObject()) keys.push_back(g);
        return false;
    });
    for (pf::GameObject* g : keys) {
        auto* child = g->AddComponent<UIButtonOnStreamActionChild>();
        if (child) child->Setup(this, g->transform()->GetSiblingIndex());
    }
    _childCnt = static_cast<int>(keys.size());
}

void UIButtonOnStreamAction::Tapped(int idx) {
    const std::string s = std::to_string(idx);
    _stream += s;
    if (s != _lastStr) return;
    if (_stream == m_Stream) {
        ButtonHaptic::Selection();
        m_OnClickActions.Invoke();
    }
    _stream.clear();
}
