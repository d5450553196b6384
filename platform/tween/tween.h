#pragma once
// Tweening library: timed value changes and delayed calls, driven once per frame.
//
// Index
//   1. Settings, Init, Update, Shutdown
//   2. Creating tweens: To (getter/setter or object + member functions), Value (free from→to),
//      DelayedCall
//   3. Tween: a handle with the fluent per-tween settings
//   4. Global operations by id or target: Kill, Complete, Pause, Play, IsTweening, KillAll
//   5. Linked objects: SetLinkedObject + SetAliveCheck
//
// Design note
// - Main thread only. Update(scaledDt, unscaledDt) is called once per frame (see engine_hook.h);
//   a tween made with SetUpdate(true) follows the unscaled clock, every other one the scaled clock,
//   so a time scale of 0 stops game-time tweens and leaves interface tweens running.
// - Records live in a pool sized by Settings::tweenCapacity and grown (doubled) when exceeded.
//   Once warm, Update allocates nothing. A Tween is a handle (slot + generation): once its tween
//   is killed the handle goes inert, so keeping one past a kill is harmless.
// - Ids are matched by value (TweenId: an int or a pointer). A pointer key also matches by target.
// - Re-entrancy: callbacks may create, kill, complete, pause or play any tween, including their
//   own. Killing marks a record dead at once (it is no longer live nor updated); dead records are
//   swept after the outermost walk over the pool. Tweens created during Update start next frame.
// - Kill runs OnKill only. Complete jumps to the end value and runs OnComplete (then the tween is
//   killed if it auto-kills, which runs OnKill). A tween linked to a destroyed object is killed
//   quietly: nothing of it runs again, not its setter and none of its callbacks.
// - Values are float, Vec2, Vec3 or Vec4 (Rgba). Eases that overshoot (back, elastic) are applied
//   unclamped, so the value overshoots too.
//
// Shortcuts for other libraries are one-liners in their own files, for example in platform/ui:
//
//   inline pf::tw::Tween DOFade(CanvasGroup* g, float to, float duration) {
//       return pf::tw::To(g, &CanvasGroup::alpha, &CanvasGroup::SetAlpha, to, duration)
//           .SetLinkedObject(g->GetInstanceID());
//   }
//
// To(obj, getter, setter, ...) sets obj as the target; SetLinkedObject makes the tween stop quietly
// if obj is destroyed while it runs.
#include "platform/base/types.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween_id.h"

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace pf::tw {

// ---------------------------------------------------------------------------------------------
// 1. Settings
struct Settings {
    // Records are always reused; handles carry a generation, which is what makes recycling safe.
    // The flag is kept as part of the start-up configuration and reported back by CurrentSettings.
    bool recycleAll = false;
    // On: an exception thrown by a setter or callback is caught, logged and its tween killed
    // quietly. Off: it propagates out of the call that ran it (the pool stays consistent).
    bool safeMode = true;
    bool logErrorsOnly = false;    // warnings (such as pool growth) are dropped when set
    int tweenCapacity = 200;       // records made up front; the pool doubles when it runs out
    int sequenceCapacity = 50;     // there is no sequence type; accepted for the configuration
    bool autoPlay = true;          // new tweens play at once; otherwise they wait for Play
    bool autoKill = true;          // new tweens are killed when they complete (Tween::SetAutoKill)
    bool smoothDeltaTime = false;  // average the frame times a little to hide single spikes
};

using Callback = std::function<void()>;

// Applies the settings; grows the pool to the capacity if it is smaller. Live tweens stay. Using
// the library before Init works with the default Settings.
void Init(const Settings& settings);
const Settings& CurrentSettings();

// Advances every playing tween. Negative times count as 0. Called again from inside a callback
// (a bug) it returns at once.
void Update(float scaledDt, float unscaledDt);

// Kills every tween quietly (no callbacks) and releases the pool; the next use starts afresh
// with the default Settings. For tests and the very end of a run.
void Shutdown();

int ActiveCount();  // live tweens
int Capacity();     // records in the pool

// Where warnings and errors go; the default writes to stderr. nullptr silences the library.
using LogSink = void (*)(bool isError, const char* message);
void SetLogSink(LogSink sink);

// ---------------------------------------------------------------------------------------------
// 3. Tween handle
enum class LoopType : std::uint8_t { Restart, Yoyo };

class Tween {
public:
    Tween() = default;

    Tween& SetId(TweenId id);
    Tween& SetTarget(const void* target);
    Tween& SetEase(Ease ease, const EaseShape& shape = {});  // the default ease is OutQuad
    Tween& SetEase(EaseFunction curve);
    Tween& SetUpdate(bool independentOfTimeScale);
    Tween& SetDelay(float seconds);                                 // once, before the first cycle
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);  // -1 endless; 0 and 1 once
    Tween& SetAutoKill(bool autoKill);
    Tween& SetLinkedObject(int instanceId);
    Tween& OnComplete(Callback cb);      // after the last cycle, or by Complete
    Tween& OnStepComplete(Callback cb);  // after each cycle, the last one included
    Tween& OnUpdate(Callback cb);        // after each step that moved the value (not during delay)
    Tween& OnKill(Callback cb);          // when killed, by Kill or by auto-kill

    bool IsActive() const;   // live: not killed yet (playing, paused or complete)
    bool IsPlaying() const;  // live, not paused and not complete
    int CompletedLoops() const;

    void Pause();
    void Play();
    void Complete();
    void Kill(bool complete = false);

    bool operator==(const Tween&) const = default;

private:
    friend struct Access;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;  // 0 is never a live generation
};

// ---------------------------------------------------------------------------------------------
// 2. Creating tweens
namespace detail {

template <class T>
struct ValueTraits;
template <>
struct ValueTraits<float> {
    static Vec4 To4(float v) { return {v, 0.f, 0.f, 0.f}; }
    static float From4(const Vec4& v) { return v.x; }
};
template <>
struct ValueTraits<Vec2> {
    static Vec4 To4(const Vec2& v) { return {v.x, v.y, 0.f, 0.f}; }
    static Vec2 From4(const Vec4& v) { return {v.x, v.y}; }
};
template <>
struct ValueTraits<Vec3> {
    static Vec4 To4(const Vec3& v) { return {v.x, v.y, v.z, 0.f}; }
    static Vec3 From4(const Vec4& v) { return {v.x, v.y, v.z}; }
};
template <>
struct ValueTraits<Vec4> {
    static Vec4 To4(const Vec4& v) { return v; }
    static Vec4 From4(const Vec4& v) { return v; }
};

template <class T>
concept TweenValue =
    std::is_same_v<T, float> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>;

using Reader = std::function<Vec4()>;
using Writer = std::function<void(const Vec4&)>;

// read empty: a free value that starts at `from`; otherwise `from` is read when the tween starts.
Tween CreateValue(Reader read, Writer write, const Vec4& from, const Vec4& to, float duration);
Tween CreateCall(float delay, Callback call, bool independentOfTimeScale);

}  // namespace detail

// A value from a getter/setter pair to `to` over `duration` seconds. The start value is read
// when the tween starts (after its delay), so a tween started right after killing another one
// continues from where that one stopped.
template <detail::TweenValue T, class Get, class Set>
Tween To(Get getter, Set setter, T to, float duration) {
    using V = detail::ValueTraits<T>;
    return detail::CreateValue([g = std::move(getter)]() { return V::To4(static_cast<T>(g())); },
                               [s = std::move(setter)](const Vec4& v) { s(V::From4(v)); }, Vec4(0.f),
                               V::To4(to), duration);
}

// The same on an object's member functions; `obj` becomes the tween's target.
template <class Obj, detail::TweenValue T, class Get, class Set>
requires std::is_member_function_pointer_v<Get> && std::is_member_function_pointer_v<Set> Tween
To(Obj* obj, Get getter, Set setter, T to, float duration) {
    return To([obj, getter]() { return static_cast<T>((obj->*getter)()); },
              [obj, setter](T v) { (obj->*setter)(v); }, to, duration)
        .SetTarget(obj);
}

// A free value from `from` to `to`; onValue receives each new value.
template <detail::TweenValue T, class OnValue>
Tween Value(T from, T to, float duration, OnValue onValue) {
    using V = detail::ValueTraits<T>;
    return detail::CreateValue(
        {}, [f = std::move(onValue)](const Vec4& v) { f(V::From4(v)); }, V::To4(from), V::To4(to), duration);
}

// Runs `call` once after `delay` seconds of real time (independentOfTimeScale) or game time.
// OnUpdate, if set, runs on every step of the wait. Completing it early runs the call.
Tween DelayedCall(float delay, Callback call, bool independentOfTimeScale);

// ---------------------------------------------------------------------------------------------
// 4. Global operations. An int key matches ids; a pointer key matches ids and targets.
// Each returns how many tweens it acted on.
int Kill(TweenId idOrTarget, bool complete = false);
int Complete(TweenId idOrTarget);
int Pause(TweenId idOrTarget);
int Play(TweenId idOrTarget);
bool IsTweening(TweenId idOrTarget);  // a live tween: playing, paused, or complete but kept
int KillAll(bool complete = false);

// ---------------------------------------------------------------------------------------------
// 5. Linked objects. The scene layer installs a check "is the object with this instance id
// alive"; without one, links are ignored. See engine_hook.h.
using AliveCheck = bool (*)(int instanceId);
void SetAliveCheck(AliveCheck check);

}  // namespace pf::tw
