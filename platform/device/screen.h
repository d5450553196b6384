#pragma once
// The screen as the app sees it: pixel size, dots per inch, orientation, the auto-rotation enables,
// the safe area and the sleep timeout. Main thread only.
//
// The values are reported by whoever owns the real screen (the SDL window, or the virtual device of
// headless runs) through the Report* functions; the app only reads them and sets the orientation
// mode, the enables and the sleep timeout. A host (ScreenHost) is told when the orientation in force
// changes or the sleep timeout is set, so that it can turn its picture or keep the display awake.
//
// Pixel sizes are never negative; a size of 0 means "not known yet". The safe area is in pixels with
// the origin at the bottom left, clamped into the screen; an empty safe area means the full screen.
#include "platform/base/types.h"
#include "platform/device/orientation.h"

namespace pf {

// The sleep timeout values with a meaning of their own; other values are seconds.
namespace SleepTimeout {
inline constexpr int NeverSleep = -1;
inline constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    // The orientation in force changed from `from` to `to` (both 1..4).
    virtual void OnScreenOrientationChanged(ScreenOrientation from, ScreenOrientation to) {}
    virtual void OnSleepTimeoutChanged(int timeout) {}
};

class Screen {
public:
    static int width();
    static int height();
    static float dpi();  // 0 when the platform cannot tell

    // The orientation in force, 1..4 (Portrait until something else is known).
    static ScreenOrientation orientation();
    // Sets the screen mode: one of the four orientations (turns the screen to it at once), or
    // AutoRotation (the screen follows the device among the enabled orientations). Other values are
    // ignored.
    static void SetOrientation(ScreenOrientation mode);
    static ScreenOrientation orientationMode();

    static bool autorotateToPortrait();
    static bool autorotateToPortraitUpsideDown();
    static bool autorotateToLandscapeLeft();
    static bool autorotateToLandscapeRight();
    static void SetAutorotateToPortrait(bool on);
    static void SetAutorotateToPortraitUpsideDown(bool on);
    static void SetAutorotateToLandscapeLeft(bool on);
    static void SetAutorotateToLandscapeRight(bool on);

    static Rect safeArea();

    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);

    // --- Reported by the screen's owner -------------------------------------------------------
    static void ReportSize(int w, int h);
    static void ReportDpi(float dpi);
    static void ReportSafeArea(Rect area);
    // The physical orientation of the device changed. In auto-rotation the screen follows when that
    // orientation is enabled; face up/down and unknown never turn the screen.
    static void ReportDeviceOrientation(DeviceOrientation o);
    static DeviceOrientation deviceOrientation();
    // Sets the orientation in force directly (a host that knows it, for example at start-up),
    // without telling the host.
    static void ReportOrientation(ScreenOrientation o);

    static void SetHost(ScreenHost* host);  // nullptr: nobody is told
    static ScreenHost* host();

    // Back to the state of a fresh run (tests).
    static void Reset();
};

}  // namespace pf
