/*
 * Keeps the table of emulated devices, looks entries up by name, lists them as text and turns one
 * into a virtual device configuration.
 */
#include "app/device_presets.h"

#include <fmt/format.h>

const std::vector<DevicePreset>& DevicePresets() {
    // Values follow the field order of DevicePreset: width, height, dpi, insets left, bottom,
    // right, top, then corner radius. So phone-notch has 102 at the bottom, 141 at the top and
    // corners of 140.
    static const std::vector<DevicePreset> presets = {
        {"phone", "plain phone, square corners, no cut-outs", 1080, 2400, 420, 0, 0, 0, 0, 0},
        {"phone-hd", "small older phone, 16:9, no cut-outs", 720, 1280, 320, 0, 0, 0, 0, 0},
        {"phone-notch", "tall phone with a wide top notch, rounded corners and a home bar", 1170, 2532, 460,
         0, 102, 0, 141, 140},
        {"phone-hole", "phone with a camera hole at the top and slightly rounded corners", 1080, 2400, 420, 0,
         0, 0, 96, 60},
        {"tablet", "10-inch tablet, status bar on top, rounded corners", 1600, 2560, 320, 0, 40, 0, 48, 50},
        {"tablet-small", "8-inch tablet, no cut-outs", 1200, 1920, 280, 0, 0, 0, 0, 0},
    };
    return presets;
}

// The match is exact and case-sensitive; an unknown name gives nullopt.
std::optional<DevicePreset> FindDevicePreset(std::string_view name) {
    for (const DevicePreset& p : DevicePresets())
        if (p.name == name) return p;
    return std::nullopt;
}

std::string DescribeDevicePresets() {
    std::string out;
    for (const DevicePreset& p : DevicePresets()) {
        out += fmt::format("{:<13} {:>4}x{:<4} {:>3.0f} dpi  insets l{} b{} r{} t{}  corners {}  {}\n",
                           p.name, p.width, p.height, p.dpi, p.insetLeft, p.insetBottom, p.insetRight,
                           p.insetTop, p.cornerRadius, p.about);
    }
    return out;
}

pf::VirtualDeviceConfig DeviceConfigOf(const DevicePreset& p, int orientation) {
    pf::VirtualDeviceConfig c;
    // Orientations 3 and 4 swap the sides: the 1600x2560 tablet becomes 2560x1600. The insets
    // below are copied unswapped, still in the portrait frame.
    const bool landscape = orientation == 3 || orientation == 4;
    c.width = landscape ? p.height : p.width;
    c.height = landscape ? p.width : p.height;
    c.dpi = p.dpi;
    // Anything outside 1..4, 0 included, becomes 1.
    c.orientation = orientation >= 1 && orientation <= 4 ? orientation : 1;
    c.insetLeft = p.insetLeft;
    c.insetBottom = p.insetBottom;
    c.insetRight = p.insetRight;
    c.insetTop = p.insetTop;
    c.model = "Virtual " + p.name;
    return c;
}
