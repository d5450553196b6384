#pragma once
// MenuText: every visible text of the menus goes through here by localization key. Until the
// localization table is part of the program, the key's English text comes from the small fallback
// table in menu_text.cpp; a key missing from both shows the key itself (visible, never empty).
// Main thread only.
#include <string>
#include <string_view>

std::string MenuText(std::string_view key);
