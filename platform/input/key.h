#pragma once
// The keys the app and the desktop emulation use. Escape doubles as the phone's back key.
namespace pf {

enum class Key : int {
    None = 0,
    Escape,  // the back key
    Left,
    Right,
    Up,
    Down,
    Space,
    Return,
    Tab,
    Backspace,
    R,
    T,
    Home,
    B,         // shows hidden on-screen buttons
    F1,        // help
    Question,  // help ('?')
    Count,
};

}  // namespace pf
