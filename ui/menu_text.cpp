/*
 * Finds the words for a localization key and puts them on labels, with a constant English table to
 * fall back on. MenuText hands the English entry to LocalizeM::Text along with the key, and
 * SetLabelKey goes through MenuText for a label's first text. It then leaves the key in the
 * LocalizeText, which carries the label from there.
 */
#include "ui/menu_text.h"

#include "data/localize_m.h"
#include "platform/scene/game_object.h"
#include "platform/ui/text.h"
#include "ui/localize_text.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 46> FALLBACK{{
    {"Main.Next", "Next"},
    {"Main.Reset", "Reset"},
    {"Main.Auto", "Auto"},
    {"Main.Looks", "Looks"},
    {"Main.Settings", "Settings"},
    {"Pref.Title", "Settings"},
    {"Pref.Close", "Close"},
    {"Pref.VolSE", "Effects volume"},
    {"Pref.VolBG", "Music volume"},
    {"Pref.AutoTap", "Auto tap"},
    {"Pref.Tilt", "Tilt strength"},
    {"Pref.Haptic", "Haptics"},
    {"Pref.HideBtns", "Hide buttons"},
    {"Pref.NeverSleep", "Keep screen awake"},
    {"Pref.Quality", "Draw quality"},
    {"Pref.QAuto", "Auto"},
    {"Pref.QHigh", "High"},
    {"Pref.QMid", "Medium"},
    {"Pref.QLow", "Low"},
    {"Pref.Lang", "Language"},
    {"Pref.LangName", "English"},
    {"Pref.Reset", "Reset to defaults"},
    {"Pref.OtherApps", "Other apps"},
    {"Pref.Social", "Follow us"},
    {"Pref.Version", "Version"},
    {"Cont.Title", "Looks"},
    {"Shop.Item.Basic", "Basic"},
    {"Shop.Item.Jewel", "Jewels"},
    {"Shop.Item.Nature", "Nature"},
    {"Debug.Title", "Debug"},
    {"Debug.ShowFPS", "Show frame rate"},
    {"Debug.Quality", "Quality level"},
    {"Debug.FPS", "Frame rate"},
    {"Debug.DisableSafeArea", "Ignore safe area"},
    {"Debug.HideScBtns", "Hide on-screen buttons"},
    {"Debug.DisableTestAds", "Real ads on test devices"},
    {"Help.Title", "Keys"},
    {"Help.Mouse", "Mouse"},
    {"Help.Stir", "Drag to stir / click to burst"},
    {"Help.Tilt", "Tilt the phone / level it"},
    {"Help.Turn", "Turn the phone"},
    {"Help.Buttons", "Show hidden buttons"},
    {"Help.Shot", "Save a picture"},
    {"Help.Clip", "Record a clip"},
    {"Help.Back", "Back / quit"},
    {"Help.Help", "Show or hide these keys"},
}};

}  // namespace

std::string MenuText(std::string_view key) {
    // Starting from the key itself means an unlisted key, say "Foo.Bar", is passed on as its own
    // English text.
    std::string_view english = key;
    for (const auto& [k, v] : FALLBACK)
        if (k == key) english = v;
    return LocalizeM::Text(key, english);
}

void SetLabelKey(LocalizeText* label, std::string key) {
    if (!label) return;
    // The text comes first because MenuText still reads the key, which the last line moves away.
    // An object with no Text component keeps the key all the same, and a null label is ignored.
    if (auto* t = label->gameObject()->GetComponent<pf::Text>()) t->SetText(MenuText(key));
    label->m_LocalizationKey = std::move(key);
}
