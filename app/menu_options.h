#pragma once
// The command-line options of the menus and the emulated device around them:
//   --device NAME   a phone or tablet preset (size, dpi, notch and corner insets); "list" prints
//                   them; --orientation still chooses how it is held
//   --list-devices  the same list
//   --debug         shows the debug menu's button for this run (the preference DebugShowMenuBtn,
//                   written back as it was stored when the preferences are saved)
//   --hide-buttons  hides the on-screen buttons for this run (DebugHideScBtns, like --debug)
//   --menu PAGE     opens looks, settings or debug at start (pictures and scripted runs)
//   --ui-report F   shows every page and dialog in every language, writes what it measured
//                   (labels against their boxes, touch targets in dp) to F and quits (ui_report.h)
// Use: AddMenuOptions before parsing; ApplyMenuDevice after the fluid's options installed the
// device; ApplyMenuPrefs once the preferences are loaded; MenuStartPage for the UI. Main thread only.
#include <CLI/CLI.hpp>

#include <string>

struct MenuOptions {
    std::string device;
    bool debug = false;
    bool hideButtons = false;
    bool autoTap = false;  // the auto tapper on for this run (a screensaver), the stored value kept
    std::string menu;
    std::string uiReport;
};

void AddMenuOptions(CLI::App& app, MenuOptions& o);
// Replaces the installed virtual device by the preset, keeping its orientation. False with `error`
// for an unknown name.
bool ApplyMenuDevice(const MenuOptions& o, std::string& error);
void ApplyMenuPrefs(const MenuOptions& o);
int MenuStartPage(const MenuOptions& o);
// A headless run's emulated phone has haptics like a phone (a device that only records), so the
// settings show the haptics switch there too; a window uses the real device, if any.
void ApplyMenuHaptics(bool windowed);
