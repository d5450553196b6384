/*
 * Shows or hides a UIToggleShow as the whole-screen touch area gains and loses focus. The idle
 * class acts on a stored preference that set() applies on showing and on each toggle change, while
 * the other class hides during touch regardless of it. Both subscribe when shown and unsubscribe
 * when hidden.
 */
#include "input/ui_hide_sc_btns.h"

#include "data/prefs_m.h"
#include "input/ui_whole_touch_area.h"
#include "ui/ui_toggle_show.h"

namespace {

bool HideBtns() {
    PrefsM* p = PrefsM::ST();
    return p && p->Dat ? p->Dat->HideBtns : UIHideScBtnsAtIdle::s_fallbackHideBtns;
}

// Picks its place by the same test as HideBtns, so a read after a write sees the new value.
void StoreHideBtns(bool v) {
    PrefsM* p = PrefsM::ST();
    if (p && p->Dat) p->Dat->HideBtns = v;
    else UIHideScBtnsAtIdle::s_fallbackHideBtns = v;
}

}  // namespace

bool UIHideScBtnsAtIdle::GetToggleVal(int32_t) { return HideBtns(); }

void UIHideScBtnsAtIdle::SetToggleVal(int32_t, bool value) {
    StoreHideBtns(value);
    set();
}

void UIHideScBtnsAtIdle::set() {
    UIToggleShow* t = m_ToggleShow.Get();
    const HCallback<bool> cb(this, &UIHideScBtnsAtIdle::OnFocusChanged);
    if (HideBtns()) {
        if (t) {
            t->set(false, false);
            // Takes effect at the next show, which OnFocusChanged starts.
            t->m_ShowAlpha = IDLE_SHOW_ALPHA;
        }
        UIWholeTouchArea::AddEvtFocused(cb);
    } else {
        UIWholeTouchArea::RemEvtFocused(cb);
        if (t) {
            // Restored before the show, so the buttons do not come back at the idle opacity.
            t->m_ShowAlpha = 1.f;
            t->set(true, false);
        }
    }
}

void UIHideScBtnsAtIdle::OnHided() { UIWholeTouchArea::RemEvtFocused(HCallback<bool>(this, &UIHideScBtnsAtIdle::OnFocusChanged)); }

void UIHideScBtnsAtIdle::OnFocusChanged(bool isFocused) {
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
    if (UIToggleShow* t = m_ToggleShow.Get()) t->set(!isFocused, true);
}
