#pragma once
// The settings page: rows of sliders, switches and choosers, each bound to the provider that owns
// its value, then the buttons (reset, other apps, rating the app, social page) and the version. A row whose
// provider is missing is not built. See ui/ui_cell_slider.h and ui/ui_pref_btns.h for the
// behaviour and ui/menu_pages.h for the frame. Main thread only; call while building a scene.
#include <vector>

#include "ui/value_providers.h"

#include <string>

namespace pf {
class GameObject;
class Text;
}  // namespace pf
class UICellSlider;
class UICellToggle;
struct MenuPage;

struct SettingsProviders {
    ICellSliderCtrlValue* sound = nullptr;  // ids 0 effects, 1 music
    ICellSliderCtrlValue* autoTap = nullptr;
    ICellSliderCtrlValue* tilt = nullptr;
    ICellToggleCtrlValue* haptic = nullptr;
    ICellToggleCtrlValue* hideBtns = nullptr;
    ICellToggleCtrlValue* neverSleep = nullptr;
};

struct SettingsMenu {
    std::vector<UICellSlider*> sliders;  // in row order
    std::vector<UICellToggle*> toggles;
    pf::GameObject* resetBtn = nullptr;
    pf::GameObject* otherAppsBtn = nullptr;
    pf::GameObject* rateBtn = nullptr;
};

SettingsMenu BuildSettingsMenu(const MenuPage& page, const SettingsProviders& providers);

// Rows stacked down a scroll content, for the other pages built the same way.
struct MenuRows {
    pf::GameObject* list = nullptr;
    float y = 10.f;
    pf::GameObject* Next(const char* name, float height);
};
// Stacks the rows that are shown (now and each time the list shows) and sizes the content to them.
void StackShownRows(const MenuRows& rows, pf::GameObject* content);
UICellToggle* ToggleRow(MenuRows& rows, const char* name, const std::string& key, ICellToggleCtrlValue* p);
// A row with a label and a value text on the right (returned).
pf::Text* InfoRow(MenuRows& rows, const char* name, const std::string& key);
