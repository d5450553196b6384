#pragma once
// The small components around the settings cells:
//   UIPrefBtnHapticFeedback   provider of the haptics switch (preference Haptic)
//   UIPrefBtnQuality          draw-quality selector: left/right buttons and the mode's label
//   UIPrefBtnSettingsDefault  reset-all: every resettable item below m_PrefsRoot, collected once
//   UIPrefBtnOtherApp         opens the maker's page of other apps (the store link of this
//                             platform and OS version, UrlM)
//   UIPrefBtnRate             rates the app: the scene's ReviewM (review page, marks it reviewed)
//   UIPrefBtnTwitter          opens the app's social-network page; its cell hides without an address
//   UISavePrefsOnHide         saves the preferences once when the settings menu hides, if changed
//   UISetTextVersion          shows the app's version
// The services they call (haptics support, the quality manager, link addresses, the no-network
// dialog) are reached through the hooks in PrefBtnServices, which the program points at its
// managers; unset, they fall back to the preferences record or do nothing. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "ui/menu_prefs.h"
#include "ui/ui_child_h.h"
#include "ui/value_providers.h"

class LocalizeText;

struct PrefBtnServices {
    static inline std::function<bool()> hapticSupported;            // unset: handheld devices
    static inline std::function<void(bool)> qualityChangeMode;      // unset: steps DrawQMode
    static inline std::function<void()> qualityModeReset;           // unset: DrawQMode = Auto
    static inline std::function<std::string()> otherAppUrl;         // unset or "": nothing opens
    static inline std::function<std::string()> socialUrl;           // unset or "": the cell hides
    static inline std::function<void()> showNoNetwork;              // unset: nothing is shown
    static inline std::function<bool(const std::string&)> openUrl;  // unset: the platform's
    static void ResetForTests();
};

// The social page's address ("" when there is none).
std::string SocialUrl();

class UIPrefBtnHapticFeedback : public pf::Component, public ICellToggleCtrlValue {
public:
    static constexpr bool DEFAULT_VALUE = true;
    bool GetToggleVal(int32_t) override;
    void SetToggleVal(int32_t, bool value) override;
    bool GetToggleDefault(int32_t) override { return DEFAULT_VALUE; }
    bool SholdShowToggle(int32_t) override;
};

class UIPrefBtnQuality : public UIChildH, public IResetToDefault {
public:
    bool CommentAttr = false;
    pf::Handle<LocalizeText> m_Localize;
    static constexpr const char* MODE_NAMES[4] = {"Auto", "High", "Mid", "Low"};

    void PrefBtnL();
    void PrefBtnR();
    void ResetToDefault() override;
    void refreshLabel();

protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override { refreshLabel(); }
    void OnHided() override {}

private:
    void step(bool isUp);
};

class UIPrefBtnSettingsDefault : public pf::Component {
public:
    pf::Handle<pf::GameObject> m_PrefsRoot;
    void ResetToDefaultAll();

private:
    std::vector<int> _ary;  // instance ids of the resettable components, in hierarchy order
    bool _collected = false;
};

class UIPrefBtnOtherApp : public pf::Component {
public:
    void ButtonPressed();
};

class UIPrefBtnRate : public pf::Component {
public:
    void ButtonPressed();
};

class UIPrefBtnTwitter : public pf::Component {
public:
    pf::Handle<pf::GameObject> m_CellRoot;
    void OpenTwitter();

protected:
    void Awake() override;
};

class UISavePrefsOnHide : public UIChildH {
public:
    static inline bool s_frag = false;
    static void SetSaveFlag() { s_frag = true; }
    // Saves made by hiding (for tests and the statistics).
    static inline int s_saveCount = 0;

protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override {}
    void OnHided() override;
    void OnApplicationQuit() override { s_frag = false; }
};

class UISetTextVersion : public pf::Component {
protected:
    void Awake() override;
};
