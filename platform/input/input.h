#pragma once
// The input state of the current frame: touches, mouse, keys (Escape is the back key), and the
// motion sensors. Main thread only.
//
// Sources (the SDL source, the scripted source) push raw events; Poll, run once at the start of a
// frame, lets every registered source pump, then applies the queued events. Rules that keep every
// transition visible to the app for at least one frame:
//   - a finger that went down or up in this frame takes its later events in the next frame, so a
//     down and up within one frame still give a Began frame and then an Ended frame;
//   - the same holds for a mouse button and for a key;
//   - Ended and Canceled touches are listed for exactly one frame, then removed.
// Events with a non-finite position are dropped. A move of an unknown finger starts it (a finger
// that was already down when we started listening); an up of an unknown finger is ignored.
//
// On desktop the mouse is the one pointer: it is reported as the mouse, not as a touch; the input
// module turns it into a pointer while no finger touches the screen.
#include "platform/base/types.h"
#include "platform/input/input_event.h"
#include "platform/input/key.h"
#include "platform/input/touch.h"

#include <span>

namespace pf {

class InputSource {
public:
    virtual ~InputSource() = default;
    // Push this frame's events (Input::Push); `now` is the unscaled time in seconds.
    virtual void Pump(double now) = 0;
};

class Input {
public:
    static int touchCount();
    static const Touch& GetTouch(int index);  // 0 <= index < touchCount()
    static std::span<const Touch> touches();
    static bool touchSupported();
    static void SetTouchSupported(bool on);

    static bool mousePresent();
    static void SetMousePresent(bool on);
    static Vec2 mousePosition();
    static Vec2 mouseScrollDelta();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static bool GetKey(Key k);
    static bool GetKeyDown(Key k);
    static bool GetKeyUp(Key k);
    // Takes this frame's key press away from everyone who asks later in the frame (a modal that
    // answered the key, as a system dialog keeps the back key to itself).
    static void UseKeyDown(Key k);

    // Sensors, as the device reports them (g).
    static Vec3 acceleration();
    static Vec3 gyroGravity();
    static bool accelerometerSupported();
    static bool gyroSupported();
    static void SetGyroEnabled(bool on);

    static void Push(const InputEvent& e);
    // Focus loss: every finger is cancelled in the next poll, mouse buttons and keys are released.
    static void CancelAll();

    static void AddSource(InputSource* source);  // not owned; added once
    static void RemoveSource(InputSource* source);

    static void Poll(double now);
    static void Reset();  // no touches, no queued events, no sources
};

}  // namespace pf
