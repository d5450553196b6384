/*
 * Forwards the language selector's left, right and reset presses to LocalizeM, and does nothing
 * while that manager is absent.
 */
#include "ui/localize_pref_btn_receiver.h"

#include "data/localize_m.h"

void LocalizePrefBtnReceiver::PrefBtnL() {
    if (LocalizeM* lm = LocalizeM::ST()) lm->ChageLang(false);
}

void LocalizePrefBtnReceiver::PrefBtnR() {
    if (LocalizeM* lm = LocalizeM::ST()) lm->ChageLang(true);
}

void LocalizePrefBtnReceiver::ResetToDefault() {
    if (LocalizeM* lm = LocalizeM::ST()) lm->ResetLangDefault();
}
