#pragma once
// Replays a timeline of touches, tilts and device changes, for headless runs and tests.
//
// Format (JSON):
//   {"events": [
//     {"t": 0.5, "type": "down",   "id": 0, "x": 0.5, "y": 0.5},   finger 0 goes down at the centre
//     {"t": 0.6, "type": "move",   "id": 0, "x": 0.6, "y": 0.5},
//     {"t": 0.7, "type": "up",     "id": 0, "x": 0.6, "y": 0.5},   also "cancel"
//     {"t": 1.0, "type": "tilt",   "x": 0.2, "y": -1, "z": 0},     accelerometer and gravity, in g
//     {"t": 1.0, "type": "accel",  "x": 0.2, "y": -1, "z": 0},     accelerometer only
//     {"t": 1.0, "type": "gravity","x": 0.2, "y": -1, "z": 0},     gravity only
//     {"t": 2.0, "type": "orientation", "value": 3},               turn the device (1..4, 5/6 flat)
//     {"t": 3.0, "type": "size",   "w": 2400, "h": 1080},          resize the screen
//     {"t": 3.0, "type": "dpi",    "value": 320},
//     {"t": 4.0, "type": "key",    "key": "back"}                  pressed, released a frame later
//                                                                  (back, space, enter, f1, b)
//     {"t": 5.0, "type": "dialog", "button": "yes"}                 answer the alert on screen:
//                                                                  "yes" is the key "enter", "no" is "back"
//   ]}
// t is in seconds of unscaled time from the first frame the source pumps. x and y of touches are
// fractions of the screen at the moment the event fires, x from the left, y from the bottom.
// "mouse": true on down/move/up sends the left mouse button instead of a finger. Events are
// replayed in time order (ties keep their order in the file). An event with an unknown type or
// missing/invalid fields is skipped and counted; the rest of the script still plays. Limits: a
// script file is a regular file of at most MAX_SCRIPT_BYTES; events past MAX_EVENTS are skipped;
// touch ids are 0..1000; sizes are drawable screen sizes.
#include "platform/input/input.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class ScriptedInputSource final : public InputSource {
public:
    // Replaces the timeline. False (and an empty timeline) when the text is not a JSON object with
    // an "events" array, or when it lists events and not one of them can be played; `error` says
    // why (for text that is not JSON: the line and column where it broke).
    static constexpr int64_t MAX_SCRIPT_BYTES = int64_t(16) << 20;
    static constexpr int64_t MAX_EVENTS = 250'000;

    bool LoadText(std::string_view json);
    bool LoadFile(const std::string& path);

    void Pump(double now) override;
    void Restart();  // play again from the next pump

    bool done() const { return _next >= _events.size(); }
    double duration() const;  // time of the last event
    int skipped() const { return _skipped; }
    size_t eventCount() const { return _events.size(); }
    const std::string& error() const { return _error; }

    struct Event {
        double t = 0;
        enum class Kind { Down, Move, Up, Cancel, Tilt, Accel, Gravity, Orientation, Size, Dpi, Key } kind{};
        int id = 0;
        bool mouse = false;
        float x = 0, y = 0, z = 0;
        int w = 0, h = 0;
        Key key = Key::None;
    };

private:
    void fire(const Event& e);

    std::vector<Event> _events;
    size_t _next = 0;
    bool _started = false;
    double _start = 0;
    int _skipped = 0;
    std::string _error;
    std::vector<Key> _release;  // keys pressed by the script, released at the next pump
};

}  // namespace pf
