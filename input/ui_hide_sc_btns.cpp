/*
 * Both components subscribe OnFocusChanged to the whole-screen area in OnShowed or set() and
 * remove it in OnHided, each time with a callback built anew from the object and method. The
 * preference is read through HideBtns whenever it is needed, so a change has to go through
 * SetToggleVal, which stores it and then runs set() to apply it.
 */
#include "input/ui_hide_sc_btns.h"

#include "data/prefs_m.h"
#include "input/ui_whole_touch_area.h"
#include "platform/input/input.h"
#include "platform/ui/base_input.h"
#include "platform/ui/event_system.h"
#include "ui/ui_toggle_show.h"

namespace {

bool HideBtns() {
    PrefsM* p = PrefsM::ST();
    return p && p->Dat ? p->Dat->HideBtns : UIHideScBtnsAtIdle::s_fallbackHideBtns;
}

void StoreHideBtns(bool v) {
    PrefsM* p = PrefsM::ST();
    if (p && p->Dat)
        p->Dat->HideBtns = v;
    else
        UIHideScBtnsAtIdle::s_fallbackHideBtns = v;
}

}  // namespace

bool UIHideScBtnsAtIdle::GetToggleVal(int32_t) {
    return HideBtns();
}

void UIHideScBtnsAtIdle::SetToggleVal(int32_t, bool value) {
    StoreHideBtns(value);
    set();
}

// Either branch places the buttons without animation. Clearing _focused drops any touch state held
// from before, so the next focus event decides afresh.
void UIHideScBtnsAtIdle::set() {
    UIToggleShow* t = m_ToggleShow.Get();
    const HCallback<bool> cb(this, &UIHideScBtnsAtIdle::OnFocusChanged);
    _listening = HideBtns();
    _focused = false;
    if (_listening) {
        if (t) {
            t->set(false, false);
            t->m_ShowAlpha = IDLE_SHOW_ALPHA;
        }
        UIWholeTouchArea::AddEvtFocused(cb);
    } else {
        UIWholeTouchArea::RemEvtFocused(cb);
        if (t) {
            t->m_ShowAlpha = 1.f;
            t->set(true, false);
        }
    }
}

void UIHideScBtnsAtIdle::Wake() {
    if (!_listening) return;
    if (UIToggleShow* t = m_ToggleShow.Get()) {
        t->set(true, true);
        // The hide follows the show at once; the toggle's hide delay is what keeps the buttons up
        // in between. During a touch no hide is sent, because losing focus sends it.
        if (!_focused) t->set(false, true);
    }
}

void UIHideScBtnsAtIdle::OnShowed() {
    // Taking the position now keeps mouse travel from before the UI appeared from counting as a
    // move in the first Update.
    if (pf::EventSystem* es = pf::EventSystem::current()) _lastMouse = es->input().mousePosition();
    set();
}

void UIHideScBtnsAtIdle::OnHided() {
    _listening = false;
    UIWholeTouchArea::RemEvtFocused(HCallback<bool>(this, &UIHideScBtnsAtIdle::OnFocusChanged));
}

void UIHideScBtnsAtIdle::Update() {
    if (!_listening) return;
    bool moved = false;
    if (pf::EventSystem* es = pf::EventSystem::current()) {
        const pf::BaseInput& in = es->input();
        const pf::Vec2 mouse = in.mousePosition();
        // A held button is a finger on the fluid: the focus already shows the buttons.
        moved = in.mousePresent() && mouse != _lastMouse && !in.GetMouseButton(0);
        // Stored during a held button too, so the distance dragged does not wake the buttons on
        // release.
        _lastMouse = mouse;
    }
    if (moved || pf::Input::GetKeyDown(pf::Key::B)) Wake();
}

void UIHideScBtnsAtIdle::OnFocusChanged(bool isFocused) {
    _focused = isFocused;
    if (UIToggleShow* t = m_ToggleShow.Get()) t->set(isFocused, true);
}

void UIHideScBtnsWhileTch::OnShowed() {
    UIWholeTouchArea::AddEvtFocused(HCallback<bool>(this, &UIHideScBtnsWhileTch::OnFocusChanged));
    if (UIToggleShow* t = m_ToggleShow.Get()) t->set(true, false);
}

void UIHideScBtnsWhileTch::OnHided() {
    UIWholeTouchArea::RemEvtFocused(HCallback<bool>(this, &UIHideScBtnsWhileTch::OnFocusChanged));
}

void UIHideScBtnsWhileTch::OnFocusChanged(bool isFocused) {
    if (UIToggleShow* t = m_ToggleShow.Get()) t->set(!isFocused || HideBtns(), true);
}
