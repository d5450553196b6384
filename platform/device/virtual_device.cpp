/*
 * Keeps a device configuration in memory and pushes its values into Screen, Sensors and
 * DeviceInfo. Turns go the long way round: Turn only reports the device orientation, Screen
 * decides whether to follow, and its host callback then updates the stored orientation and size
 * and reports back. That return path exists only while this object is Screen's host, which Install
 * sets up.
 */
#include "platform/device/virtual_device.h"

#include "platform/device/desktop_sleep.h"
#include "platform/device/sensors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>
#include <utility>

namespace pf {
namespace {

struct VState {
    VirtualDeviceConfig cfg;
    Vec3 gravity{0.f};
    bool installed = false;
};

VState& V() {
    static VState s;
    return s;
}

VirtualDevice& instance() {
    static VirtualDevice d;
    return d;
}

Vec3 finiteOr(Vec3 v, Vec3 fallback) {
    return (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) ? v : fallback;
}

}  // namespace

void VirtualDevice::Install(const VirtualDeviceConfig& cfg) {
    VState& s = V();
    s.cfg = cfg;
    s.cfg.width = std::max(1, cfg.width);
    s.cfg.height = std::max(1, cfg.height);
    int o = cfg.orientation;
    // Without a fixed orientation the shape decides, a square counting as portrait. Otherwise a
    // size that disagrees with the orientation is transposed: 1080x2400 with orientation 3 becomes
    // 2400x1080.
    if (!IsFixedOrientation(o)) {
        o = s.cfg.width > s.cfg.height ? 3 : 1;
    } else if (IsLandscapeOrientation(o) != (s.cfg.width > s.cfg.height) && s.cfg.width != s.cfg.height) {
        std::swap(s.cfg.width, s.cfg.height);  // a portrait size asked for in landscape, or back
    }
    s.cfg.orientation = o;
    s.gravity = finiteOr(cfg.acceleration, Vec3(0.f, -1.f, 0.f));
    s.cfg.acceleration = s.gravity;
    s.installed = true;

    Screen::SetHost(&instance());
    // The screen orientation goes first, so the device report after it finds it already in force
    // and triggers no host callback. In the other order, a turn from 1 to 3 would transpose the
    // size that is already landscape.
    Screen::ReportOrientation(static_cast<ScreenOrientation>(o));
    Screen::ReportDeviceOrientation(static_cast<DeviceOrientation>(o));
    Screen::ReportSize(s.cfg.width, s.cfg.height);
    Screen::ReportDpi(s.cfg.dpi);
    reportSafeArea();
    Sensors::ReportSupport(cfg.accelerometer, cfg.gyroscope);
    Sensors::ReportAcceleration(s.gravity);
    Sensors::ReportGravity(s.gravity);
    DeviceInfo::OverrideType(cfg.type);
    DeviceInfo::OverrideModel(cfg.model);
}

void VirtualDevice::Uninstall() {
    if (Screen::host() == &instance()) Screen::SetHost(nullptr);
    V().installed = false;
}

bool VirtualDevice::installed() {
    return V().installed;
}
const VirtualDeviceConfig& VirtualDevice::config() {
    return V().cfg;
}

void VirtualDevice::SetSize(int w, int h) {
    if (!IsDrawableScreenSize(w, h)) return;
    V().cfg.width = w;
    V().cfg.height = h;
    Screen::ReportSize(w, h);
    reportSafeArea();
}

void VirtualDevice::SetDpi(float dpi) {
    V().cfg.dpi = dpi;
    Screen::ReportDpi(dpi);
}

void VirtualDevice::Turn(DeviceOrientation o) {
    Screen::ReportDeviceOrientation(o);
}

void VirtualDevice::OnSleepTimeoutChanged(int timeout) { ApplyDesktopSleepTimeout(timeout); }

void VirtualDevice::TurnClockwise() {
    const int d = static_cast<int>(Screen::deviceOrientation());
    // Counting from the device, not the screen, keeps repeated turns moving past a disabled
    // orientation: with 2 disabled the screen stays at 3 while the device goes 3, 2, 4. The
    // screen's orientation serves only when the device lies flat or is unknown.
    const int from = IsFixedOrientation(d) ? d : static_cast<int>(Screen::orientation());
    Turn(static_cast<DeviceOrientation>(pf::TurnClockwise(from)));
}

void VirtualDevice::SetTilt(Vec3 g) {
    SetAcceleration(g);
    SetGravity(g);
}

void VirtualDevice::SetAcceleration(Vec3 g) {
    V().cfg.acceleration = finiteOr(g, V().cfg.acceleration);
    Sensors::ReportAcceleration(V().cfg.acceleration);
}

void VirtualDevice::SetGravity(Vec3 g) {
    V().gravity = finiteOr(g, V().gravity);
    Sensors::ReportGravity(V().gravity);
}

// Rotates the stored gravity about y, then x, which keeps its length, and writes the result to
// both sensors, replacing a separately set acceleration. From (0, 0, -1), aroundY 0.1 gives about
// (-0.1, 0, -0.995).
void VirtualDevice::TiltBy(float aroundY, float aroundX) {
    Vec3 g = V().gravity;
    const float cy = std::cos(aroundY), sy = std::sin(aroundY);
    g = {g.x * cy + g.z * sy, g.y, -g.x * sy + g.z * cy};
    const float cx = std::cos(aroundX), sx = std::sin(aroundX);
    g = {g.x, g.y * cx - g.z * sx, g.y * sx + g.z * cx};
    SetTilt(g);
}

void VirtualDevice::OnScreenOrientationChanged(ScreenOrientation from, ScreenOrientation to) {
    VState& s = V();
    s.cfg.orientation = static_cast<int>(to);
    if (IsLandscapeOrientation(static_cast<int>(from)) != IsLandscapeOrientation(static_cast<int>(to))) {
        std::swap(s.cfg.width, s.cfg.height);
        Screen::ReportSize(s.cfg.width, s.cfg.height);
    }
    reportSafeArea();
}

void VirtualDevice::reportSafeArea() {
    const VirtualDeviceConfig& c = V().cfg;
    // Device-frame insets seen on the screen in each orientation (see the header's convention).
    float l = c.insetLeft, b = c.insetBottom, r = c.insetRight, t = c.insetTop;
    // With only an insetTop of 100, a 1080x2400 portrait phone reports (0, 0, 1080, 2300). In
    // orientation 3 the size is 2400x1080 and the same inset moves to the left, giving (100, 0,
    // 2300, 1080).
    switch (c.orientation) {
        case 2:
            std::tie(l, b, r, t) = std::make_tuple(c.insetRight, c.insetTop, c.insetLeft, c.insetBottom);
            break;
        case 3:
            std::tie(l, b, r, t) = std::make_tuple(c.insetTop, c.insetLeft, c.insetBottom, c.insetRight);
            break;
        case 4:
            std::tie(l, b, r, t) = std::make_tuple(c.insetBottom, c.insetRight, c.insetTop, c.insetLeft);
            break;
        default:
            break;
    }
    const float w = float(c.width), h = float(c.height);
    Screen::ReportSafeArea(Rect{l, b, std::max(0.f, w - l - r), std::max(0.f, h - b - t)});
}

std::optional<Vec2Int> ParseScreenSize(std::string_view text) {
    const size_t sep = text.find_first_of("xX*");
    if (sep == std::string_view::npos) return std::nullopt;
    int w = 0, h = 0;
    const auto a = std::from_chars(text.data(), text.data() + sep, w);
    const auto b = std::from_chars(text.data() + sep + 1, text.data() + text.size(), h);
    // Each number must fill its whole side of the separator, so "1080x", "1080x2400px" and a value
    // too large for int all fail.
    if (a.ec != std::errc{} || a.ptr != text.data() + sep) return std::nullopt;
    if (b.ec != std::errc{} || b.ptr != text.data() + text.size()) return std::nullopt;
    if (!IsDrawableScreenSize(w, h)) return std::nullopt;
    return Vec2Int{w, h};
}

}  // namespace pf
