/*
 * Declares the menu and device options on the parser, then turns the parsed values into the state
 * of one run: an emulated device, overridden preferences, a haptics recorder and a start page. The
 * preferences' stored values are copied to file statics before they are overridden, and a hook on
 * saving puts them back. ApplyMenuPrefs is to run once, since a second call would copy its own
 * overrides as the stored values.
 */
#include "app/menu_options.h"

#include "app/device_presets.h"
#include "data/prefs_m.h"
#include "platform/device/device_info.h"
#include "platform/device/virtual_device.h"
#include "platform/native/haptic_plugin.h"
#include "platform/native/haptic_recorder.h"
#include "ui/main_ui_scene.h"

#include <cstdio>

namespace {

bool s_storedDebug = false, s_storedHide = false;
bool s_runDebug = false, s_runHide = false, s_runAutoTap = false;
float s_storedAutoTap = 0.f;
// How often a screensaver's tapper taps when the stored setting has it off (slider 0..1).
constexpr float RUN_AUTO_TAP = 0.5f;

// Saves write the stored values back, so --debug and --hide-buttons last for the run only.
void KeepStoredDebug() {
    PrefsM* p = PrefsM::ST();
    if (!p || !p->Dat) return;
    // Fields this run did not override are left alone, so changes made to them in the menus are
    // still saved.
    if (s_runDebug) p->Dat->DebugShowMenuBtn = s_storedDebug;
    if (s_runHide) p->Dat->DebugHideScBtns = s_storedHide;
    if (s_runAutoTap) p->Dat->AutoTapFrequency = s_storedAutoTap;
}

}  // namespace

void AddMenuOptions(CLI::App& app, MenuOptions& o) {
    app.add_option("--device", o.device, "Emulated device preset (\"list\" prints them)")
        ->each([](const std::string& name) {
            if (name == "list") {
                std::fputs(DescribeDevicePresets().c_str(), stdout);
                // CLI::Success is a parse error with exit code 0: throwing it ends the parse, and
                // nothing after it is read.
                throw CLI::Success();
            }
            if (!FindDevicePreset(name)) {
                std::string names;
                // Each name brings its own leading space, so the message's "known:" ends without
                // one.
                for (const DevicePreset& p : DevicePresets()) names += " " + p.name;
                throw CLI::ValidationError("unknown device \"" + name + "\"; known:" + names);
            }
        });
    app.add_flag_callback(
        "--list-devices",
        [] {
            std::fputs(DescribeDevicePresets().c_str(), stdout);
            throw CLI::Success();
        },
        "Print the device presets and exit");
    app.add_flag("--debug", o.debug, "Show the debug menu's button for this run");
    app.add_flag("--hide-buttons", o.hideButtons,
                 "Hide the on-screen buttons for this run (pictures of the fluid)");
    app.add_option("--menu", o.menu, "Open a menu at start: looks, settings or debug")
        ->check(CLI::IsMember({"looks", "settings", "debug"}));
    app.add_option("--ui-report", o.uiReport,
                   "Show every page and dialog in every language, write the labels' fit and the touch "
                   "targets' sizes as JSON to this file, then quit");
}

bool ApplyMenuDevice(const MenuOptions& o, std::string& error) {
    if (o.device.empty()) return true;
    const auto preset = FindDevicePreset(o.device);
    // An unknown name returns before Install, so the device installed earlier stays in place.
    if (!preset) {
        error = "unknown device \"" + o.device + "\"";
        return false;
    }
    // Install replaces the whole configuration, so the orientation is read first and passed on; 1
    // serves when no device is installed.
    const int orientation = pf::VirtualDevice::installed() ? pf::VirtualDevice::config().orientation : 1;
    pf::VirtualDevice::Install(DeviceConfigOf(*preset, orientation));
    return true;
}

void ApplyMenuPrefs(const MenuOptions& o) {
    // With nothing to override no hook is added, and saves store the preferences as they are.
    if (!o.debug && !o.hideButtons && !o.autoTap) return;
    PrefsM* p = PrefsM::ST();
    if (!p || !p->Dat) return;
    s_runDebug = o.debug;
    s_runHide = o.hideButtons;
    s_runAutoTap = o.autoTap;
    s_storedDebug = p->Dat->DebugShowMenuBtn;
    s_storedHide = p->Dat->DebugHideScBtns;
    s_storedAutoTap = p->Dat->AutoTapFrequency;
    if (o.debug) p->Dat->DebugShowMenuBtn = true;
    if (o.hideButtons) p->Dat->DebugHideScBtns = true;
    // A stored frequency above zero wins: 0.3 stays 0.3, while 0 becomes 0.5.
    if (o.autoTap && !(p->Dat->AutoTapFrequency > 0.f)) p->Dat->AutoTapFrequency = RUN_AUTO_TAP;
    PrefsM::AddEvtSaveData(HCallback<>(&KeepStoredDebug));
}

void ApplyMenuHaptics(bool windowed) {
    // A haptic device that is already set is kept, so a recorder installed earlier is not
    // replaced.
    if (windowed || pf::CurrentHapticDevice()) return;
    if (pf::DeviceInfo::deviceType() != pf::DeviceType::Handheld) return;
    pf::SetHapticDevice(std::make_shared<pf::HapticRecorder>());
}

// An empty option falls through to the main page.
int MenuStartPage(const MenuOptions& o) {
    if (o.menu == "looks") return PAGE_LOOKS;
    if (o.menu == "settings") return PAGE_SETTINGS;
    if (o.menu == "debug") return PAGE_DEBUG;
    return PAGE_MAIN;
}
