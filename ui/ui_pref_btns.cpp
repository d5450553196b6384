/*
 * Carries out the settings menu's button presses and switches against the record from MenuPrefs(),
 * the remote settings and the platform. Where a hook in PrefBtnServices is set, it takes the place
 * of the built-in fallback. A quality step changes the mode, redraws the label from the record and
 * raises a static flag; the write itself waits until UISavePrefsOnHide is hidden with that flag
 * up. The other-apps and social links first pass the network check, then resolve an address.
 */
#include "ui/ui_pref_btns.h"

#include "audio/haptic_m.h"
#include "core/useful.h"
#include "data/app_setting_m.h"
#include "data/prefs_m.h"
#include "data/store_prompts.h"
#include "data/url_m.h"
#include "platform/device/device_info.h"
#include "platform/device/open_url.h"
#include "platform/scene/game_object.h"
#include "platform/ui/text.h"
#include "ui/dialog_m.h"
#include "ui/localize_text.h"
#include "ui/menu_text.h"

#include <string>

void PrefBtnServices::ResetForTests() {
    hapticSupported = nullptr;
    qualityChangeMode = nullptr;
    qualityModeReset = nullptr;
    otherAppUrl = nullptr;
    socialUrl = nullptr;
    showNoNetwork = nullptr;
    openUrl = nullptr;
}

namespace {

bool Open(const std::string& url) {
    // Address sources return "" for "no page", so it is refused here before the hook or the
    // platform sees it.
    if (url.empty()) return false;
    if (PrefBtnServices::openUrl) return PrefBtnServices::openUrl(url);
    return pf::OpenURL(url);
}

// With no connection the no-network dialog shows instead of a link that cannot load.
bool NetworkOrDialog() {
    // The test is negated: this early return is the connected case, and callers stop on false.
    if (!Useful::NotNetAvailable()) return true;
    if (PrefBtnServices::showNoNetwork)
        PrefBtnServices::showNoNetwork();
    else
        DialogNoNetwork::Show();
    return false;
}

// Null until both the manager and its Dat exist. The pointer refers into the manager's own data,
// so use it at once rather than keep it.
const AppSetting* RemoteSettings() {
    AppSettingM* m = AppSettingM::ST();
    return m && m->Dat ? &*m->Dat : nullptr;
}

// The remote settings' social page; "-" or nothing means there is none.
std::string DefaultSocialUrl() {
    const AppSetting* s = RemoteSettings();
    if (!s || s->CmnURL.Twitter == "-") return {};
    return s->CmnURL.Twitter;
}

// The other-apps page of this platform and OS version, else the remote settings' error page.
std::string DefaultOtherAppUrl() {
    return RemoteSettings() ? UrlM::GetURL(UrlTyp::OtherApp) : std::string();
}

}  // namespace

std::string SocialUrl() {
    return PrefBtnServices::socialUrl ? PrefBtnServices::socialUrl() : DefaultSocialUrl();
}

// ---- Haptics switch ------------------------------------------------------------------------------

bool UIPrefBtnHapticFeedback::GetToggleVal(int32_t) {
    return MenuPrefs().Haptic;
}
void UIPrefBtnHapticFeedback::SetToggleVal(int32_t, bool value) {
    MenuPrefs().Haptic = value;
}
bool UIPrefBtnHapticFeedback::SholdShowToggle(int32_t) {
    if (PrefBtnServices::hapticSupported) return PrefBtnServices::hapticSupported();
    return HapticM::IsSupport();
}

// ---- Quality selector ----------------------------------------------------------------------------

void UIPrefBtnQuality::PrefBtnL() {
    step(false);
}
void UIPrefBtnQuality::PrefBtnR() {
    step(true);
}

void UIPrefBtnQuality::step(bool isUp) {
    if (PrefBtnServices::qualityChangeMode) {
        PrefBtnServices::qualityChangeMode(isUp);
    } else {
        // Auto, High, Mid, Low, wrapping at both ends; a new mode starts its automatic level afresh.
        AppData& d = MenuPrefs();
        // Adding 3 modulo 4 steps back by one without going negative: from Auto, left gives (0 +
        // 3) % 4 = 3, Low; from Low, right gives (3 + 1) % 4 = 0, Auto.
        d.DrawQMode = (d.DrawQMode + (isUp ? 1 : 3)) % 4;
        d.DrawQAuto = 0;
    }
    // The label is read from DrawQMode, so a qualityChangeMode hook must have updated the record
    // before it returns.
    refreshLabel();
    UISavePrefsOnHide::SetSaveFlag();
}

void UIPrefBtnQuality::ResetToDefault() {
    if (PrefBtnServices::qualityModeReset) {
        PrefBtnServices::qualityModeReset();
    } else {
        MenuPrefs().DrawQMode = 0;
        MenuPrefs().DrawQAuto = 0;
    }
    refreshLabel();
}

void UIPrefBtnQuality::refreshLabel() {
    const int mode = MenuPrefs().DrawQMode;
    // A stored mode outside 0 to 3 is shown as Auto instead of indexing past the table; mode 2
    // gives the key "Pref.QMid".
    const char* name = mode >= 0 && mode < 4 ? MODE_NAMES[mode] : MODE_NAMES[0];
    SetLabelKey(m_Localize.Get(), std::string("Pref.Q") + name);
}

// ---- Reset all -----------------------------------------------------------------------------------

void UIPrefBtnSettingsDefault::ResetToDefaultAll() {
    // The list is built on the first call and reused, so m_PrefsRoot must be set before then: the
    // flag goes up even without a root.
    if (!_collected) {
        _collected = true;
        pf::GameObject* root = m_PrefsRoot.Get();
        if (root) {
            root->VisitDepthFirst(false, [this](pf::GameObject* go) {
                for (pf::Component* c : go->components()) {
                    // The interface is not a pf::Component, so the dynamic_cast finds it across
                    // the component's other base.
                    if (c->isActiveAndEnabled() && dynamic_cast<IResetToDefault*>(c))
                        _ary.push_back(c->GetInstanceID());
                }
                return false;
            });
        }
    }
    for (int id : _ary) {
        // Ids are looked up afresh on each reset, so a component destroyed since collection yields
        // null and is skipped.
        if (auto* r = dynamic_cast<IResetToDefault*>(pf::FindObjectByInstanceId(id))) r->ResetToDefault();
    }
}

// ---- Links ---------------------------------------------------------------------------------------

void UIPrefBtnOtherApp::ButtonPressed() {
    if (!NetworkOrDialog()) return;
    Open(PrefBtnServices::otherAppUrl ? PrefBtnServices::otherAppUrl() : DefaultOtherAppUrl());
}

void UIPrefBtnRate::ButtonPressed() {
    // The review manager checks the network itself and remembers that this version was rated.
    if (ReviewM* r = pf::FindObjectOfType<ReviewM>()) r->RateBtnPressed();
}

void UIPrefBtnTwitter::Awake() {
    if (SocialUrl().empty()) {
        if (pf::GameObject* cell = m_CellRoot.Get()) cell->SetActive(false);
    }
}

void UIPrefBtnTwitter::OpenTwitter() {
    if (!NetworkOrDialog()) return;
    Open(SocialUrl());
}

// ---- Saving and the version label ----------------------------------------------------------------

void UISavePrefsOnHide::OnHided() {
    if (!s_frag) return;
    // The flag is static, shared by all instances: the first one to hide saves, and later hides do
    // nothing until another change raises it.
    s_frag = false;
    ++s_saveCount;
    if (PrefsM* p = PrefsM::ST()) p->SaveData(true);
}

void UISetTextVersion::Awake() {
    if (auto* t = gameObject()->GetComponent<pf::Text>()) t->SetText(Useful::AppVersion());
}
