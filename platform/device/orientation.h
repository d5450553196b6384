#pragma once
// Screen and device orientations, numbered as phones report them. The screen has one of the four
// fixed orientations (1..4); the device can also lie face up or down, or be undetermined (0).
// AutoRotation is a screen mode, not an orientation: the screen follows the device among the
// orientations that are enabled.

namespace pf {

enum class ScreenOrientation : int {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

enum class DeviceOrientation : int {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

// True for the four orientations a screen can show.
inline bool IsFixedOrientation(int code) { return code >= 1 && code <= 4; }
inline bool IsLandscapeOrientation(int code) { return code == 3 || code == 4; }

// The next orientation when the device is turned a quarter clockwise (as seen by its user):
// portrait -> landscape left -> upside down -> landscape right -> portrait.
inline int TurnClockwise(int code) {
    switch (code) {
        case 1: return 3;
        case 3: return 2;
        case 2: return 4;
        case 4: return 1;
        default: return 1;
    }
}

}  // namespace pf
