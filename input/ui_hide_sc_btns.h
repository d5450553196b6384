#pragma once
// Hiding the on-screen buttons by the whole-screen area's focus (someone touching the fluid).
//
// UIHideScBtnsAtIdle follows the preference HideBtns: on — the buttons are hidden at once and
// appear, animated and at 20 % opacity, only while the screen is touched; off — they are shown at
// once at full opacity and stay. It is also the value source of the HideBtns settings toggle.
// UIHideScBtnsWhileTch fades the buttons out while the screen is touched and back in after.
// Both listen to the focus only while their UI is shown.
#include "platform/scene/object.h"
#include "ui/ui_child_h.h"
#include "ui/value_providers.h"

class UIToggleShow;

class UIHideScBtnsAtIdle : public UIChildH, public ICellToggleCtrlValue {
public:
    static constexpr bool DEFAULT_VALUE = false;
    static constexpr float IDLE_SHOW_ALPHA = 0.2f;
    pf::Handle<UIToggleShow> m_ToggleShow;

    bool GetToggleVal(int32_t id) override;
    void SetToggleVal(int32_t id, bool value) override;
    bool GetToggleDefault(int32_t) override { return DEFAULT_VALUE; }
    bool SholdShowToggle(int32_t) override { return true; }

    void set();

    // The value used when no preferences manager exists (tests, tools).
    static inline bool s_fallbackHideBtns = DEFAULT_VALUE;

protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override { set(); }
    void OnHided() override;

private:
    void OnFocusChanged(bool isFocused);
};

class UIHideScBtnsWhileTch : public UIChildH {
public:
    pf::Handle<UIToggleShow> m_ToggleShow;

protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override;

private:
    void OnFocusChanged(bool isFocused);
};
