#include "platform/input/scripted_input_source.h"

#include "platform/device/screen.h"
#include "platform/device/virtual_device.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

namespace pf {
namespace {

using Json = nlohmann::json;
using Kind = ScriptedInputSource::Event::Kind;

std::optional<double> num(const Json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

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
    return Key::None;
}

// Fills `e` from `o`; false when a field the kind needs is missing or out of range.
bool parseEvent(const Json& o, ScriptedInputSource::Event& e) {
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
            const auto x = num(o, "x"), y = num(o, "y");
            if (!x || !y) return false;
            e.x = float(*x);
            e.y = float(*y);
            const auto id = num(o, "id");
            e.id = id ? int(*id) : 0;
            if (e.id < 0 || e.id > 1000) return false;
            const auto m = o.find("mouse");
            e.mouse = m != o.end() && m->is_boolean() && m->get<bool>();
            return true;
        }
        case Kind::Tilt:
        case Kind::Accel:
        case Kind::Gravity: {
            const auto x = num(o, "x"), y = num(o, "y"), z = num(o, "z");
            if (!x || !y) return false;
            e.x = float(*x);
            e.y = float(*y);
            e.z = z ? float(*z) : 0.f;
            return true;
        }
        case Kind::Orientation: {
            const auto v = num(o, "value");
            if (!v || *v < 0 || *v > 6) return false;
            e.id = int(*v);
            return true;
        }
        case Kind::Size: {
            const auto w = num(o, "w"), h = num(o, "h");
            if (!w || !h || *w < 1 || *h < 1 || *w > 16384 || *h > 16384) return false;
            e.w = int(*w);
            e.h = int(*h);
            return true;
        }
        case Kind::Dpi: {
            const auto v = num(o, "value");
            if (!v || *v < 0) return false;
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

}  // namespace

bool ScriptedInputSource::LoadText(const std::string& text) {
    _events.clear();
    _skipped = 0;
    _error.clear();
    Restart();
    const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) {
        _error = "not a JSON object";
        return false;
    }
    const auto list = doc.find("events");
    if (list == doc.end() || !list->is_array()) {
        _error = "no \"events\" array";
        return false;
    }
    for (const Json& o : *list) {
        Event e;
        if (o.is_object() && parseEvent(o, e))
            _events.push_back(e);
        else
            ++_skipped;
    }
    std::stable_sort(_events.begin(), _events.end(),
                     [](const Event& a, const Event& b) { return a.t < b.t; });
    return true;
}

bool ScriptedInputSource::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        _events.clear();
        _error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadText(ss.str());
}

void ScriptedInputSource::Restart() {
    _next = 0;
    _started = false;
    _release.clear();
}

double ScriptedInputSource::duration() const {
    return _events.empty() ? 0.0 : _events.back().t;
}

void ScriptedInputSource::Pump(double now) {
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
            Input::Push(InputEvent::KeyEvent(T::KeyDown, e.key));
            _release.push_back(e.key);
            break;
    }
}

}  // namespace pf
