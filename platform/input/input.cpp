/*
 * Keeps one shared input state and brings it up to date once a frame. Push only filters and
 * queues; Poll clears the previous frame's transitions, lets the sources pump, then runs the
 * events through applyFinger, applyMouse or applyKey. An event refused by one of these, because
 * its finger, button or key already changed in this frame, is deferred and goes ahead of newer
 * events in the next Poll. The getters read what Poll left behind.
 */
#include "platform/input/input.h"

#include "platform/device/sensors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace pf {
namespace {

constexpr int kButtons = 3;
constexpr int kKeys = static_cast<int>(Key::Count);

struct InputState {
    std::vector<Touch> touches;
    std::vector<InputEvent> queue, deferred;
    std::vector<int> lockedFingers;  // fingers that began or ended in this frame
    std::vector<InputSource*> sources;
    bool touchSupported = false;
    bool mousePresent = true;
    Vec2 mouse{0.f}, wheel{0.f};
    // held lasts until the release; down and up are one-frame transitions. btnLocked marks a
    // button that has used up its one transition for this frame, and keyLocked does the same for
    // keys.
    std::array<bool, kButtons> held{}, down{}, up{}, btnLocked{};
    std::array<bool, kKeys> keyHeld{}, keyDown{}, keyUp{}, keyLocked{};
    bool cancelAll = false;
};

// Built on first use, so callers do not depend on the order of static initialization.
InputState& S() {
    static InputState s;
    return s;
}

bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// A finished touch stays listed for its frame but no longer matches, so its id can start a new
// touch.
Touch* findTouch(int id) {
    for (Touch& t : S().touches)
        if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    return nullptr;
}

bool fingerLocked(int id) {
    const auto& l = S().lockedFingers;
    return std::find(l.begin(), l.end(), id) != l.end();
}

// The comparison relies on the finger types standing first in the enum; it keeps a deferred mouse
// button with the same number from passing for a finger.
bool hasDeferredFinger(int id) {
    for (const InputEvent& e : S().deferred)
        if (e.id == id && e.type <= InputEvent::Type::FingerCancel) return true;
    return false;
}

// Returns false when the event has to wait for the next frame.
bool applyFinger(const InputEvent& e) {
    using T = InputEvent::Type;
    // With down, move and up of one finger in a single frame, the down locks the finger and the
    // other two wait. The next frame applies both: the touch ends, and its delta still holds the
    // move.
    if (fingerLocked(e.id) || hasDeferredFinger(e.id)) return false;
    Touch* t = findTouch(e.id);
    const bool ends = e.type == T::FingerUp || e.type == T::FingerCancel;
    if (!t) {
        if (ends) return true;  // an end we never saw begin
        S().touches.push_back(Touch{e.id, e.pos, e.pos, {0.f, 0.f}, TouchPhase::Began});
        S().lockedFingers.push_back(e.id);
        return true;
    }
    const Vec2 d = e.pos - t->position;
    // Deltas add up over the frame: moves from x 10 to 14 and then to 11 leave a delta of 1.
    t->deltaPosition += d;
    t->position = e.pos;
    if (ends) {
        t->phase = e.type == T::FingerUp ? TouchPhase::Ended : TouchPhase::Canceled;
        S().lockedFingers.push_back(e.id);
    } else if (t->phase != TouchPhase::Began && (d.x != 0.f || d.y != 0.f)) {
        t->phase = TouchPhase::Moved;
    }
    return true;
}

bool applyMouse(const InputEvent& e) {
    using T = InputEvent::Type;
    InputState& s = S();
    // Wheel steps sum up and have no lock, so they are never deferred.
    if (e.type == T::MouseWheel) {
        s.wheel += e.wheel;
        return true;
    }
    if (e.type == T::MouseMove) {
        s.mouse = e.pos;
        return true;
    }
    if (e.id < 0 || e.id >= kButtons) return true;
    // Tested before the position is taken, so a waiting press does not move the pointer until it
    // is applied.
    if (s.btnLocked[e.id]) return false;
    s.mouse = e.pos;
    const bool press = e.type == T::MouseDown;
    if (press == s.held[e.id]) return true;  // repeated down, or up without down
    s.held[e.id] = press;
    (press ? s.down : s.up)[e.id] = true;
    s.btnLocked[e.id] = true;
    return true;
}

bool applyKey(const InputEvent& e) {
    InputState& s = S();
    const int k = static_cast<int>(e.key);
    if (k <= 0 || k >= kKeys) return true;
    if (s.keyLocked[k]) return false;
    const bool press = e.type == InputEvent::Type::KeyDown;
    if (press == s.keyHeld[k]) return true;  // key repeat
    s.keyHeld[k] = press;
    (press ? s.keyDown : s.keyUp)[k] = true;
    s.keyLocked[k] = true;
    return true;
}

// Clears what lasts one frame. Held buttons and keys, the pointer position and the deferred events
// carry over.
void beginFrame() {
    InputState& s = S();
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // Stationary is the starting point; applyFinger raises it when an event of this frame moves or
    // ends the touch.
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0.f, 0.f};
    }
    s.lockedFingers.clear();
    s.down.fill(false);
    s.up.fill(false);
    s.btnLocked.fill(false);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.keyLocked.fill(false);
    s.wheel = {0.f, 0.f};
}

// Waiting events are dropped, so none of them can restart a cancelled finger. The touches stay
// listed as Canceled until the next beginFrame removes them.
void cancelEverything() {
    InputState& s = S();
    s.queue.clear();
    s.deferred.clear();
    for (Touch& t : s.touches) t.phase = TouchPhase::Canceled;
    // The releases are derived from held, so this has to run before held is cleared.
    for (int b = 0; b < kButtons; ++b)
        if (s.held[b]) s.up[b] = true;
    s.held.fill(false);
    for (int k = 0; k < kKeys; ++k)
        if (s.keyHeld[k]) s.keyUp[k] = true;
    s.keyHeld.fill(false);
}

}  // namespace

int Input::touchCount() {
    return int(S().touches.size());
}
// at() throws on a bad index; a negative one becomes a huge size_t and throws too.
const Touch& Input::GetTouch(int index) {
    return S().touches.at(size_t(index));
}
std::span<const Touch> Input::touches() {
    return S().touches;
}
bool Input::touchSupported() {
    return S().touchSupported;
}
void Input::SetTouchSupported(bool on) {
    S().touchSupported = on;
}

bool Input::mousePresent() {
    return S().mousePresent;
}
void Input::SetMousePresent(bool on) {
    S().mousePresent = on;
}
Vec2 Input::mousePosition() {
    return S().mouse;
}
Vec2 Input::mouseScrollDelta() {
    return S().wheel;
}
bool Input::GetMouseButton(int b) {
    return b >= 0 && b < kButtons && S().held[b];
}
bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < kButtons && S().down[b];
}
bool Input::GetMouseButtonUp(int b) {
    return b >= 0 && b < kButtons && S().up[b];
}

bool Input::GetKey(Key k) {
    return int(k) > 0 && int(k) < kKeys && S().keyHeld[int(k)];
}
bool Input::GetKeyDown(Key k) {
    return int(k) > 0 && int(k) < kKeys && S().keyDown[int(k)];
}
// Only the press transition goes; GetKey still reports the key as held.
void Input::UseKeyDown(Key k) {
    if (int(k) > 0 && int(k) < kKeys) S().keyDown[int(k)] = false;
}
bool Input::GetKeyUp(Key k) {
    return int(k) > 0 && int(k) < kKeys && S().keyUp[int(k)];
}

Vec3 Input::acceleration() {
    return Sensors::acceleration();
}
Vec3 Input::gyroGravity() {
    return Sensors::gravity();
}
bool Input::accelerometerSupported() {
    return Sensors::accelerometerSupported();
}
bool Input::gyroSupported() {
    return Sensors::gyroSupported();
}
void Input::SetGyroEnabled(bool on) {
    Sensors::SetGyroEnabled(on);
}

void Input::Push(const InputEvent& e) {
    using T = InputEvent::Type;
    // Mouse buttons count as positional because applyMouse takes the pointer position from them as
    // well.
    const bool positional = e.type != T::KeyDown && e.type != T::KeyUp && e.type != T::MouseWheel;
    if (positional && !finite(e.pos)) return;
    if (e.type == T::MouseWheel && !finite(e.wheel)) return;
    S().queue.push_back(e);
}

// Only sets a flag, so the state does not change in the middle of a frame.
void Input::CancelAll() {
    S().cancelAll = true;
}

void Input::AddSource(InputSource* source) {
    auto& v = S().sources;
    if (source && std::find(v.begin(), v.end(), source) == v.end()) v.push_back(source);
}

void Input::RemoveSource(InputSource* source) {
    std::erase(S().sources, source);
}

void Input::Poll(double now) {
    using T = InputEvent::Type;
    InputState& s = S();
    beginFrame();
    // Runs after beginFrame, which would otherwise wipe the Canceled phases and releases just set.
    // Sources are not pumped in this frame.
    if (s.cancelAll) {
        s.cancelAll = false;
        cancelEverything();
        return;
    }
    // Sources may add or remove sources while pumping; walk a copy.
    const std::vector<InputSource*> sources = s.sources;
    for (InputSource* src : sources) src->Pump(now);

    std::vector<InputEvent> pending;
    // Leaves deferred empty, so it collects only what this pass refuses. Older events go first to
    // keep each finger, button and key in order.
    pending.swap(s.deferred);
    pending.insert(pending.end(), s.queue.begin(), s.queue.end());
    s.queue.clear();
    for (const InputEvent& e : pending) {
        bool applied = true;
        // The dispatch depends on the enum order: fingers, then mouse, then keys.
        if (e.type <= T::FingerCancel)
            applied = applyFinger(e);
        else if (e.type <= T::MouseWheel)
            applied = applyMouse(e);
        else
            applied = applyKey(e);
        if (!applied) s.deferred.push_back(e);
    }
}

// The support flags return to their defaults too: no touch, mouse present.
void Input::Reset() {
    S() = InputState{};
}

}  // namespace pf
