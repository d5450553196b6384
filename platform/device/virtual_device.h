#pragma once
// A device that exists only in memory, for headless runs, tests and the desktop window's emulated
// phone: screen size, dots per inch, orientation, safe-area insets, accelerometer and gravity.
// Main thread only. Installing it makes it the screen's host and reports all of its values.
//
// Orientation convention (the one the fluid's rotation relies on): landscape left is the device
// turned a quarter counter-clockwise from portrait, so the device's top edge is at the screen's left;
// landscape right is a quarter clockwise; upside down is a half turn. When the screen turns between
// portrait and landscape the pixel size is transposed; a half turn keeps it. Insets are given in the
// portrait frame and follow the turns.
#include "platform/base/types.h"
#include "platform/device/device_info.h"
#include "platform/device/orientation.h"
#include "platform/device/screen.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

struct VirtualDeviceConfig {
    int width = 1080, height = 2400;  // as the screen shows them in `orientation`
    float dpi = 420.f;
    int orientation = 0;  // 1..4; 0 = from the aspect (portrait when height > width)
    float insetLeft = 0, insetBottom = 0, insetRight = 0, insetTop = 0;  // portrait frame, pixels
    bool accelerometer = true, gyroscope = true;
    Vec3 acceleration{0.f, -0.70710677f, -0.70710677f};  // held at 45 degrees, at rest
    DeviceType type = DeviceType::Handheld;
    std::string model = "Virtual Phone";
};

class VirtualDevice final : public ScreenHost {
public:
    static void Install(const VirtualDeviceConfig& cfg);
    static void Uninstall();  // detaches from the screen; reported values stay
    static bool installed();
    static const VirtualDeviceConfig& config();  // the current values

    // A window resize (split screen, a new preset): the orientation stays. Sizes below 1 are ignored.
    static void SetSize(int w, int h);
    static void SetDpi(float dpi);
    // Turns the device; in auto-rotation the screen follows when that orientation is enabled.
    static void Turn(DeviceOrientation o);
    static void TurnClockwise();
    // At rest the accelerometer reads gravity; SetTilt sets both readings, the others one each.
    static void SetTilt(Vec3 g);
    static void SetAcceleration(Vec3 g);
    static void SetGravity(Vec3 g);
    // Tilts the current reading by small angles (radians) about the screen's y and x axes.
    static void TiltBy(float aroundY, float aroundX);

    void OnScreenOrientationChanged(ScreenOrientation from, ScreenOrientation to) override;
    // The emulated phone stands in a desktop window: keeping it awake keeps the desktop awake.
    void OnSleepTimeoutChanged(int timeout) override;

private:
    static void reportSafeArea();
};

// The largest screen the program draws: 8192 pixels a side and 8192 × 4096 pixels in all, within
// what GL drivers commonly allow for a texture and what the frame's buffers take in memory.
inline constexpr int MAX_SCREEN_SIDE = 8192;
inline constexpr int64_t MAX_SCREEN_PIXELS = int64_t(8192) * 4096;
constexpr bool IsDrawableScreenSize(int64_t w, int64_t h) {
    return w >= 1 && h >= 1 && w <= MAX_SCREEN_SIDE && h <= MAX_SCREEN_SIDE && w * h <= MAX_SCREEN_PIXELS;
}

// "1080x2400" (also with 'X' or '*') of a drawable size. Anything else gives nullopt.
std::optional<Vec2Int> ParseScreenSize(std::string_view text);

}  // namespace pf
