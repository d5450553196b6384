#pragma once
// LocalizePrefBtnReceiver: the language selector of the settings menu. The left and right
// buttons step through the table's languages (wrapping at both ends); reset goes back to the
// system language. Its label shows the current language's own name ("Pref.LangName").
#include "platform/scene/object.h"
#include "ui/ui_child_h.h"
#include "ui/value_providers.h"

class LocalizeText;

class LocalizePrefBtnReceiver : public UIChildH, public IResetToDefault {
public:
    pf::Handle<LocalizeText> m_Label;
    void PrefBtnL();
    void PrefBtnR();
    void ResetToDefault() override;

protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override { refresh(); }
    void OnHided() override {}

private:
    void refresh();
};
