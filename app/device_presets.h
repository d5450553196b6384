#pragma once
// Emulated devices for the desktop window and headless runs: a phone or tablet's pixel size, dots
// per inch and safe-area insets (notches, camera holes, rounded corners and the home indicator),
// all in the portrait frame. `--device NAME` picks one, `--device list` prints them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/virtual_device.h"

struct DevicePreset {
    std::string name;
    std::string about;
    int width = 1080, height = 2400;  // portrait
    float dpi = 420.f;
    float insetLeft = 0, insetBottom = 0, insetRight = 0, insetTop = 0;
    float cornerRadius = 0;  // of the glass, in pixels (the insets keep content clear of it)
};

const std::vector<DevicePreset>& DevicePresets();
std::optional<DevicePreset> FindDevicePreset(std::string_view name);
// One line per preset: name, size, dpi, insets and what it stands for.
std::string DescribeDevicePresets();
// The virtual device for a preset shown in `orientation` (1..4; 0 = portrait).
pf::VirtualDeviceConfig DeviceConfigOf(const DevicePreset& p, int orientation);
