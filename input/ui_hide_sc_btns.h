#pragma once
// Hiding the on-screen buttons by the whole-screen area's focus (someone touching the fluid).
//
// UIHideScBtnsAtIdle follows the preference HideBtns: on — the buttons are hidden at once and
// appear, animated and at 20 % opacity, while the screen is touched; off — they are shown at once
// at full opacity and stay. Its toggle's hide delay keeps them a moment after the finger lifts, so
// they can be reached. A desktop has no finger to spare: moving the mouse with no button held, or
// pressing B, wakes them the same way. It is also the value source of the HideBtns settings toggle.
// UIHideScBtnsWhileTch fades the buttons out while the screen is touched and back in after — but
// only while HideBtns is off: with it on, the touch is what brings the buttons back, and fading
// them out at the same moment would keep them away for good.
// Both listen to the focus only while their UI is shown.
#include "platform/base/types.h"
#include "platform/scene/object.h"
#include "ui/ui_child_h.h"
#include "ui/value_providers.h"

class UIToggleShow;

class UIHideScBtnsAtIdle : public UIChildH, public ICellToggleCtrlValue {
public:
    static constexpr bool DEFAULT_VALUE = false;
    static constexpr float IDLE_SHOW_ALPHA = 0.2f;
    // The hide delay the scene gives m_ToggleShow: how long woken buttons stay.
    static constexpr float LINGER_SECONDS = 2.5f;
    pf::Handle<UIToggleShow> m_ToggleShow;

    bool GetToggleVal(int32_t id) override;
    void SetToggleVal(int32_t id, bool value) override;
    bool GetToggleDefault(int32_t) override { return DEFAULT_VALUE; }
    bool SholdShowToggle(int32_t) override { return true; }

    void set();
    // Shows the hidden buttons now and lets them go again after the toggle's hide delay.
    void Wake();

    // The value used when no preferences manager exists (tests, tools).
    static inline bool s_fallbackHideBtns = DEFAULT_VALUE;

protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override;
    void Update() override;

private:
    void OnFocusChanged(bool isFocused);

    bool _listening = false;  // HideBtns on and the UI shown
    bool _focused = false;
    pf::Vec2 _lastMouse{0.f, 0.f};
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
