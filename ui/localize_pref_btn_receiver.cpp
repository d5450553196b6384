#include "ui/localize_pref_btn_receiver.h"

#include "data/localize_m.h"
#include "ui/localize_text.h"
#include "ui/menu_text.h"
#include "ui/ui_pref_btns.h"

void LocalizePrefBtnReceiver::PrefBtnL() {
    if (LocalizeM* lm = LocalizeM::ST()) lm->ChageLang(false);
    refresh();
    UISavePrefsOnHide::SetSaveFlag();
}

void LocalizePrefBtnReceiver::PrefBtnR() {
    if (LocalizeM* lm = LocalizeM::ST()) lm->ChageLang(true);
    refresh();
    UISavePrefsOnHide::SetSaveFlag();
}

void LocalizePrefBtnReceiver::ResetToDefault() {
    if (LocalizeM* lm = LocalizeM::ST()) lm->ResetLangDefault();
    refresh();
    UISavePrefsOnHide::SetSaveFlag();
}

void LocalizePrefBtnReceiver::refresh() {
    SetLabelKey(m_Label.Get(), "Pref.LangName");
}
