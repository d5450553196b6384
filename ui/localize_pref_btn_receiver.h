#pragma once
// LocalizePrefBtnReceiver: the language selector of the settings menu. Its left and right buttons
// step through the table's languages (wrapping at both ends); resetting to defaults follows the
// system language again. The label shows the chosen language's own name (key "Pref.LangName").
// Main thread only.
#include "platform/scene/component.h"
#include "ui/value_providers.h"

class LocalizePrefBtnReceiver : public pf::Component, public IResetToDefault {
public:
    void PrefBtnL();
    void PrefBtnR();
    void ResetToDefault() override;
};
