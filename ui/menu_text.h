#pragma once
// MenuText: the text of a localization key in the current language, for labels whose text is set
// before (or without) a LocalizeText. A key the table lacks shows its English text from the small
// table in menu_text.cpp, and a key missing there too shows the key itself (visible, never empty).
// Main thread only.
#include <string>
#include <string_view>

std::string MenuText(std::string_view key);

class LocalizeText;
// Gives the label its key and shows the key's text at once (with the English fallback), so the
// label is right before its first showing; it then follows language changes while shown.
void SetLabelKey(LocalizeText* label, std::string key);
