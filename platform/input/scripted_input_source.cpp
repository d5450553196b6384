#include "platform/input/scripted_input_source.h"

#include "platform/device/screen.h"
#include "platform/device/virtual_device.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pf {
namespace {

using Json = nlohmann::json;
using Kind = ScriptedInputSource::Event::Kind;

// A missing field, one of another type and a non-finite number all give nullopt, so callers need a
// single test.
std::optional<double> num(const Json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

constexpr double kMaxTouchId = 1000;
constexpr double kMaxDpi = 2000;

// Screen fractions and g far outside any screen or sensor, held to a range a float keeps.
constexpr double kMaxCoord = 1e6;
// Clamped while still a double, since converting a value beyond float's range is undefined.
float coord(double v) {
    return float(std::clamp(v, -kMaxCoord, kMaxCoord));
}

// "key" and "dialog" share a kind, so parseEvent looks at the type text again to tell them apart.
std::optional<Kind> kindOf(const std::string& type) {
    static const std::pair<const char*, Kind> kTypes[] = {
        {"down", Kind::Down},       {"move", Kind::Move},
        {"up", Kind::Up},           {"cancel", Kind::Cancel},
        {"tilt", Kind::Tilt},       {"accel", Kind::Accel},
        {"gravity", Kind::Gravity}, {"orientation", Kind::Orientation},
        {"size", Kind::Size},       {"dpi", Kind::Dpi},
        {"key", Kind::Key},         {"dialog", Kind::Key},
    };
    for (const auto& [name, kind] : kTypes)
        if (type == name) return kind;
    return std::nullopt;
}

Key keyOf(const std::string& name) {
    if (name == "back" || name == "escape") return Key::Escape;
    if (name == "space") return Key::Space;
    if (name == "return" || name == "enter") return Key::Return;
    if (name == "f1" || name == "?") return Key::F1;
    if (name == "b") return Key::B;
    return Key::None;
}

// Fills `e` from `o`; false when a field the kind needs is missing or out of range.
bool parseEvent(const Json& o, ScriptedInputSource::Event& e) {
    // On failure `e` may be partly filled; the caller has to discard it.
    const auto t = num(o, "t");
    const auto type = o.find("type");
    if (!t || *t < 0 || type == o.end() || !type->is_string()) return false;
    const auto kind = kindOf(type->get<std::string>());
    if (!kind) return false;
    e.t = *t;
    e.kind = *kind;
    switch (e.kind) {
        case Kind::Down:
        case Kind::Move:
        case Kind::Up:
        case Kind::Cancel: {
            // Required for up and cancel too, as each pointer event carries a position.
            const auto x = num(o, "x"), y = num(o, "y");
            if (!x || !y) return false;
            e.x = coord(*x);
            e.y = coord(*y);
            // Checked as a number first: converting an id beyond int's range is undefined.
            const double id = num(o, "id").value_or(0.0);
            // A missing or non-numeric id has become 0 by now. Fractions are cut off: 2.7 gives
            // finger 2.
            if (id < 0 || id > kMaxTouchId) return false;
            e.id = int(id);
            const auto m = o.find("mouse");
            e.mouse = m != o.end() && m->is_boolean() && m->get<bool>();
            return true;
        }
        case Kind::Tilt:
        case Kind::Accel:
        case Kind::Gravity: {
            const auto x = num(o, "x"), y = num(o, "y"), z = num(o, "z");
            if (!x || !y) return false;
            e.x = coord(*x);
            e.y = coord(*y);
            // z is optional and also falls back to 0 when it is not a number.
            e.z = z ? coord(*z) : 0.f;
            return true;
        }
        case Kind::Orientation: {
            const auto v = num(o, "value");
            // The range keeps the later cast to DeviceOrientation within 0 to 6. The value travels
            // in `id`.
            if (!v || *v < 0 || *v > 6) return false;
            e.id = int(*v);
            return true;
        }
        case Kind::Size: {
            const auto w = num(o, "w"), h = num(o, "h");
            // Each side is bounded first, so the integer conversions below cannot overflow; the
            // next check judges the two sides together.
            if (!w || !h || *w < 1 || *h < 1 || *w > MAX_SCREEN_SIDE || *h > MAX_SCREEN_SIDE) return false;
            if (!IsDrawableScreenSize(int64_t(*w), int64_t(*h))) return false;
            e.w = int(*w);
            e.h = int(*h);
            return true;
        }
        case Kind::Dpi: {
            const auto v = num(o, "value");
            if (!v || *v < 0 || *v > kMaxDpi) return false;
            // The dpi travels in `x`, where fire picks it up.
            e.x = float(*v);
            return true;
        }
        case Kind::Key: {
            // A dialog answer is the key the dialog takes for that button.
            if (type->get<std::string>() == "dialog") {
                const auto b = o.find("button");
                if (b == o.end() || !b->is_string()) return false;
                const std::string button = b->get<std::string>();
                e.key = button == "yes" ? Key::Return : button == "no" ? Key::Escape : Key::None;
                return e.key != Key::None;
            }
            const auto k = o.find("key");
            if (k == o.end() || !k->is_string()) return false;
            e.key = keyOf(k->get<std::string>());
            return e.key != Key::None;
        }
    }
    return false;
}

// Reads the timeline event by event, keeping only what each event needs: a script of millions of
// events costs its events, not a document tree many times the size of the text. Mirrors what a
// document parse would give: of repeated members the last counts; anything but an object in the
// list, or an event that does not parse, is skipped and counted.
class TimelineReader final : public nlohmann::json_sax<Json> {
public:
    using Event = ScriptedInputSource::Event;

    std::vector<Event> events;
    int skipped = 0;
    bool isObject = false;
    bool hasEvents = false;

    // A null is stored like any other value, so a later "t": null overrides an earlier number and
    // the event is skipped.
    bool null() override { return scalar(nullptr); }
    bool boolean(bool v) override { return scalar(v); }
    bool number_integer(number_integer_t v) override { return scalar(v); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(v); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(v); }
    bool string(string_t& v) override { return scalar(std::move(v)); }
    bool binary(binary_t&) override { return scalar(nullptr); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        if (_depth == 1) _rootKey = k;
        if (_depth == 3) _field = std::move(k);
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        errorAt = position;
        return false;
    }
    std::size_t errorAt = 0;  // 1-based byte where the text stopped being JSON; 0: it did not

private:
    // Depth 1 is the document, 2 the "events" list, 3 one event; deeper values are kept only as
    // "not a number" for the event's field.
    bool open(Json empty) {
        // For {"events": [{"t": 1}]} the document raises the depth to 1, the list to 2 and the
        // event to 3, so "t" arrives in scalar at depth 3.
        ++_depth;
        if (_depth == 1) {
            isObject = empty.is_object();
            // A root array returns false here, which ends the parse at once.
            return isObject;
        }
        if (_depth == 2 && _rootKey == "events") {
            // A repeated "events" member replaces the list before it.
            events.clear();
            skipped = 0;
            // An object under "events" is no list: its contents are passed over and LoadText fails
            // unless a later member gives an array.
            hasEvents = empty.is_array();
            _inList = hasEvents;
            return true;
        }
        if (_depth == 3 && _inList) {
            // An array in place of an event leaves this false; its contents are ignored and close
            // counts it as one skipped entry.
            _inEvent = empty.is_object();
            _event = Json::object();
            return true;
        }
        // An empty container holds the field's place, so it still replaces an earlier value of the
        // same name but fails the type checks.
        if (_depth == 4 && _inEvent) _event[_field] = std::move(empty);
        return true;
    }

    bool close() {
        // The depth is tested before it drops, so it still names the container being closed.
        if (_depth == 2) _inList = false;
        if (_depth == 3 && _inList) {
            if (_inEvent)
                add(_event);
            else
                ++skipped;
            _inEvent = false;
        }
        --_depth;
        return true;
    }

    bool scalar(Json v) {
        if (_depth == 1 && _rootKey == "events") {
            // "events" is there but is no list: a later member may still give one.
            events.clear();
            skipped = 0;
            hasEvents = false;
        } else if (_depth == 2 && _inList) {
            // A bare value in the list counts as a skipped event: [5, "a"] adds 2.
            ++skipped;
        } else if (_depth == 3 && _inEvent) {
            _event[_field] = std::move(v);
        }
        return _depth > 0;  // a document that is a single value is not a timeline
    }

    void add(const Json& o) {
        Event e;
        // Once the list is full, further events are counted as skipped without being parsed.
        if (int64_t(events.size()) < ScriptedInputSource::MAX_EVENTS && parseEvent(o, e))
            events.push_back(e);
        else
            ++skipped;
    }

    int _depth = 0;
    std::string _rootKey, _field;
    bool _inList = false, _inEvent = false;
    Json _event;
};

// "line L, column C" of a 1-based byte position, the way an editor counts them.
std::string lineAndColumn(std::string_view text, std::size_t position) {
    const std::size_t at = std::min(position, text.size() + 1) - 1;
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    std::string out = "line " + std::to_string(line) + ", column " + std::to_string(column);
    if (at >= text.size()) out += " (the text ends there: cut short?)";
    return out;
}

}  // namespace

bool ScriptedInputSource::LoadText(std::string_view text) {
    _events.clear();
    _skipped = 0;
    _error.clear();
    Restart();
    TimelineReader reader;
    const bool parsed = Json::sax_parse(text, &reader, Json::input_format_t::json, /*strict=*/true);
    if (!parsed && reader.errorAt > 0) {
        _error = "not valid JSON near " + lineAndColumn(text, reader.errorAt);
        return false;
    }
    if (!parsed || !reader.isObject) {
        _error = "not a JSON object";
        return false;
    }
    if (!reader.hasEvents) {
        _error = "no \"events\" array";
        return false;
    }
    if (reader.events.empty() && reader.skipped > 0) {
        _error =
            "none of its " + std::to_string(reader.skipped) +
            " events can be played (a known \"type\", a time \"t\" of 0 or more, and that type's fields)";
        return false;
    }
    _events = std::move(reader.events);
    _skipped = reader.skipped;
    std::stable_sort(_events.begin(), _events.end(),
                     [](const Event& a, const Event& b) { return a.t < b.t; });
    return true;
}

bool ScriptedInputSource::LoadFile(const std::string& path) {
    // Done here as well, because the error returns below never reach LoadText.
    _events.clear();
    // Only a regular file of a bounded size: a device such as /dev/zero never ends.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    // fstat asks the open descriptor, so the file checked is the file read. O_NONBLOCK keeps the
    // open from hanging on a pipe without a writer.
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        _error = "cannot read " + path;
        return false;
    }
    std::string text;
    const bool regular = S_ISREG(st.st_mode), small = st.st_size <= MAX_SCRIPT_BYTES;
    if (regular && small) {
        text.resize(size_t(st.st_size));
        size_t got = 0;
        // read may deliver less than asked, so it repeats until the size from fstat is reached. An
        // interrupted call is retried; end of file or another error stops the loop with what has
        // arrived.
        while (got < text.size()) {
            const ssize_t r = ::read(fd, text.data() + got, text.size() - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += size_t(r);
        }
        text.resize(got);  // a file that shrank while being read
    }
    ::close(fd);
    if (!regular)
        _error = path + " is not a regular file";
    else if (!small)
        _error = path + " is larger than " + std::to_string(MAX_SCRIPT_BYTES >> 20) + " MiB";
    if (!regular || !small) return false;
    return LoadText(text);
}

// The clock is not set here; the next Pump takes its own time as zero.
void ScriptedInputSource::Restart() {
    _next = 0;
    _started = false;
    _release.clear();
}

// The last event has the greatest time because LoadText sorts them.
double ScriptedInputSource::duration() const {
    return _events.empty() ? 0.0 : _events.back().t;
}

// Fires everything overdue in one call. If the first call comes at 10.0, an event at 0.5 is due
// from 10.5 on; a call at 12.0 also fires it, after any earlier ones.
void ScriptedInputSource::Pump(double now) {
    // Releases go out before new events, so a second press of the same key finds the first one
    // ended. Input takes the release in this frame and defers the press to the next.
    for (Key k : _release) Input::Push(InputEvent::KeyEvent(InputEvent::Type::KeyUp, k));
    _release.clear();
    if (!_started) {
        _started = true;
        _start = now;
    }
    // A small tolerance so that a step-accumulated clock that lands a hair short still fires.
    const double elapsed = now - _start + 1e-9;
    while (_next < _events.size() && _events[_next].t <= elapsed) fire(_events[_next++]);
}

void ScriptedInputSource::fire(const Event& e) {
    using T = InputEvent::Type;
    // Scaled by the screen size at the time of firing, not of loading: x 0.5 on a width of 1080
    // gives 540.
    const Vec2 px{e.x * float(Screen::width()), e.y * float(Screen::height())};
    switch (e.kind) {
        case Kind::Down:
            Input::Push(e.mouse ? InputEvent::Mouse(T::MouseDown, 0, px)
                                : InputEvent::Finger(T::FingerDown, e.id, px));
            break;
        case Kind::Move:
            Input::Push(e.mouse ? InputEvent::Mouse(T::MouseMove, 0, px)
                                : InputEvent::Finger(T::FingerMove, e.id, px));
            break;
        case Kind::Up:
            Input::Push(e.mouse ? InputEvent::Mouse(T::MouseUp, 0, px)
                                : InputEvent::Finger(T::FingerUp, e.id, px));
            break;
        case Kind::Cancel:
            // The mouse has no cancel event, so a cancelled press ends as a normal release.
            Input::Push(e.mouse ? InputEvent::Mouse(T::MouseUp, 0, px)
                                : InputEvent::Finger(T::FingerCancel, e.id, px));
            break;
        case Kind::Tilt:
            VirtualDevice::SetTilt({e.x, e.y, e.z});
            break;
        case Kind::Accel:
            VirtualDevice::SetAcceleration({e.x, e.y, e.z});
            break;
        case Kind::Gravity:
            VirtualDevice::SetGravity({e.x, e.y, e.z});
            break;
        case Kind::Orientation:
            VirtualDevice::Turn(static_cast<DeviceOrientation>(e.id));
            break;
        case Kind::Size:
            VirtualDevice::SetSize(e.w, e.h);
            break;
        case Kind::Dpi:
            VirtualDevice::SetDpi(e.x);
            break;
        case Kind::Key:
            // The script gives only the press; the queued release follows in the next Pump, so the
            // key is held in between.
            Input::Push(InputEvent::KeyEvent(T::KeyDown, e.key));
            _release.push_back(e.key);
            break;
    }
}

}  // namespace pf
