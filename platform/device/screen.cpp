/*
 * Keeps one screen state for the process and cleans reported values before the app can read them.
 * A device report, a change of an enable and a switch to auto-rotation all run through follow(),
 * which picks a target, and turnTo(), which stores it and tells the host. A fixed mode goes
 * straight to turnTo(), while ReportOrientation writes the orientation without either.
 */
#include "platform/device/screen.h"

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

struct ScreenState {
    int w = 0, h = 0;
    float dpi = 0.f;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    ScreenOrientation mode = ScreenOrientation::AutoRotation;
    bool rot[5] = {false, true, true, true, true};  // indexed by orientation code
    Rect safe{};
    int sleep = SleepTimeout::SystemSetting;
    DeviceOrientation device = DeviceOrientation::Unknown;
    ScreenHost* host = nullptr;
};

ScreenState& S() {
    static ScreenState s;
    return s;
}

// The new orientation is stored before the host is called, so a host that reads
// Screen::orientation() in its callback gets `to`. Asking for the orientation already in force
// ends here, without a callback.
void turnTo(ScreenOrientation to) {
    ScreenState& s = S();
    if (!IsFixedOrientation(static_cast<int>(to)) || to == s.orientation) return;
    const ScreenOrientation from = s.orientation;
    s.orientation = to;
    if (s.host) s.host->OnScreenOrientationChanged(from, to);
}

// In auto-rotation the screen follows the device when the device's orientation is enabled.
void follow() {
    ScreenState& s = S();
    if (s.mode != ScreenOrientation::AutoRotation) return;
    const int d = static_cast<int>(s.device);
    // The range test must come first: FaceUp is 5 and FaceDown 6, past the end of rot[5].
    if (IsFixedOrientation(d) && s.rot[d]) turnTo(static_cast<ScreenOrientation>(d));
}

// In auto-rotation, enabling the orientation the device already has turns the screen at once: with
// device 3 and screen 1, setRot(3, true) gives 3. Disabling the one in force does not turn the
// screen away from it.
void setRot(int code, bool on) {
    S().rot[code] = on;
    follow();
}

}  // namespace

int Screen::width() { return S().w; }
int Screen::height() { return S().h; }
float Screen::dpi() { return S().dpi; }
ScreenOrientation Screen::orientation() { return S().orientation; }
ScreenOrientation Screen::orientationMode() { return S().mode; }

void Screen::SetOrientation(ScreenOrientation mode) {
    const int code = static_cast<int>(mode);
    if (mode == ScreenOrientation::AutoRotation) {
        S().mode = mode;
        follow();
    } else if (IsFixedOrientation(code)) {
        S().mode = mode;
        turnTo(mode);
    }
}

bool Screen::autorotateToPortrait() { return S().rot[1]; }
bool Screen::autorotateToPortraitUpsideDown() { return S().rot[2]; }
bool Screen::autorotateToLandscapeLeft() { return S().rot[3]; }
bool Screen::autorotateToLandscapeRight() { return S().rot[4]; }
void Screen::SetAutorotateToPortrait(bool on) { setRot(1, on); }
void Screen::SetAutorotateToPortraitUpsideDown(bool on) { setRot(2, on); }
void Screen::SetAutorotateToLandscapeLeft(bool on) { setRot(3, on); }
void Screen::SetAutorotateToLandscapeRight(bool on) { setRot(4, on); }

Rect Screen::safeArea() {
    const ScreenState& s = S();
    const Rect full{0.f, 0.f, float(s.w), float(s.h)};
    if (s.safe.width <= 0.f || s.safe.height <= 0.f) return full;
    // Clamp into the screen: a stale safe area after a resize must not point outside it.
    const float x0 = std::clamp(s.safe.x, 0.f, full.width), y0 = std::clamp(s.safe.y, 0.f, full.height);
    // If a 1080x2400 screen's safe area (0, 100, 1080, 2200) is still stored after a resize to
    // 2400x1080, y runs from 100 to 1080 and the result is 1080 by 980.
    const float x1 = std::clamp(s.safe.xMax(), x0, full.width), y1 = std::clamp(s.safe.yMax(), y0, full.height);
    if (x1 <= x0 || y1 <= y0) return full;
    return Rect::MinMax({x0, y0}, {x1, y1});
}

int Screen::sleepTimeout() { return S().sleep; }
void Screen::SetSleepTimeout(int timeout) {
    S().sleep = timeout;
    if (S().host) S().host->OnSleepTimeoutChanged(timeout);
}

void Screen::ReportSize(int w, int h) {
    S().w = std::max(0, w);
    S().h = std::max(0, h);
}
void Screen::ReportDpi(float dpi) { S().dpi = (std::isfinite(dpi) && dpi > 0.f) ? dpi : 0.f; }
void Screen::ReportSafeArea(Rect area) {
    const bool finite = std::isfinite(area.x) && std::isfinite(area.y) && std::isfinite(area.width) &&
                        std::isfinite(area.height);
    S().safe = finite ? area : Rect{};
}
void Screen::ReportDeviceOrientation(DeviceOrientation o) {
    const int code = static_cast<int>(o);
    S().device = (code >= 0 && code <= 6) ? o : DeviceOrientation::Unknown;
    follow();
}
DeviceOrientation Screen::deviceOrientation() { return S().device; }
void Screen::ReportOrientation(ScreenOrientation o) {
    if (IsFixedOrientation(static_cast<int>(o))) S().orientation = o;
}

void Screen::SetHost(ScreenHost* host) { S().host = host; }
ScreenHost* Screen::host() { return S().host; }

// The host is dropped along with the values and gets no callback, so it has to be set again.
void Screen::Reset() { S() = ScreenState{}; }

}  // namespace pf
