#pragma once
// A raw input event as a source hands it over. Input::Poll turns the queued events into the
// frame's touches, mouse and key state.
#include "platform/base/types.h"
#include "platform/input/key.h"

namespace pf {

struct InputEvent {
    enum class Type { FingerDown, FingerMove, FingerUp, FingerCancel, MouseDown, MouseUp, MouseMove, MouseWheel,
                      KeyDown, KeyUp };
    Type type = Type::FingerDown;
    int id = 0;          // finger id, or mouse button (0 left, 1 right, 2 middle)
    Vec2 pos{0.f};       // pixels, origin bottom left (fingers and mouse)
    Vec2 wheel{0.f};     // wheel movement (MouseWheel)
    Key key = Key::None;  // KeyDown / KeyUp

    static InputEvent Finger(Type t, int id, Vec2 pos) { return {t, id, pos, {0.f, 0.f}, Key::None}; }
    static InputEvent Mouse(Type t, int button, Vec2 pos) { return {t, button, pos, {0.f, 0.f}, Key::None}; }
    static InputEvent KeyEvent(Type t, Key k) { return {t, 0, {0.f, 0.f}, {0.f, 0.f}, k}; }
};

}  // namespace pf
