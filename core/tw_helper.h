#pragma once
// TwHelper: the app's thin static layer over the tweening library (platform/tween).
//
// - Delayed calls in real time (RT, runs while the time scale is 0) or game time (GT, stops
//   with it), each carrying an int id. A delay of 0 or less runs the callback at once, before the
//   call returns, and creates no tween.
// - Global operations by int id or by object: kill, complete, pause, play, query. Every animating
//   component uses its instance id for all its tweens and delayed calls, so one AllKillByID
//   stops everything it has running.
// - Main thread only. The only state is DTemp (the default target of delayed calls) and the
//   touch-block hook below.
#include "platform/tween/tween.h"

#include <functional>

// The empty target object of delayed calls that are given no target of their own.
class TempForDelay {};

class TwHelper {
public:
    using Callback = std::function<void()>;

    // Lives for the whole run; its address never changes.
    static inline TempForDelay DTemp{};

    // Called on every update step of a DelayActRT_DT wait. The input module sets it to its
    // SetDT, which blocks touches until it has processed the next frame; unset, nothing happens.
    static inline void (*s_onDelayTouchBlock)() = nullptr;

    // Delayed calls.
    static void DelayActRT(int intID, float delay, bool isDT, Callback callback);
    static void DelayActRT(int intID, float delay, Callback callback);
    static void DelayActRT_DT(int intID, float delay, Callback callback);
    static void DelayActRT(int intID, float delay, Callback callback, const void* target);
    static void DelayActGT(int intID, float delay, Callback callback);
    static void DelayActGT(int intID, float delay, Callback callback, const void* target);

    // Global operations by id.
    static void AllKillByID(int intID);         // values stay where they are; nothing runs
    static void AllCompleteAndKill(int intID);  // values jump to the end; completions run
    static void AllComplete(int intID);
    static bool IsTweening(int intID);
    static void Pause(int intID);
    static void Play(int intID);

    // Global operations by object: tweens whose target or id is `target`.
    static void AllKillByObj(const void* target);
    static void AllCompleteAndKill(const void* target);
    static bool IsTweening(const void* obj);
    static void Pause(const void* obj);
    static void Play(const void* obj);

private:
    static void Delay(int intID, float delay, Callback callback, const void* target, bool realTime,
                      bool blockTouch);
};
