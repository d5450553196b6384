#pragma once
// Frame time. Values change only at the start of a frame (Engine::Step), except
// realtimeSinceStartup, which reads the clock live.
//   unscaledDeltaTime  clock time since the previous frame (never negative)
//   deltaTime          min(unscaledDeltaTime, maximumDeltaTime) * timeScale: game time, capped so
//                      one stall (a breakpoint, the app in the background) cannot throw the
//                      simulation far ahead; the cap defaults to 1/3 s
//   time / unscaledTime  sums of the two deltas over all frames
//   frameCount         frames begun; 1 during the first frame, 0 before it
//   timeScale          set exactly as given (negative or NaN becomes 0), read back unchanged
//   fixedDeltaTime     the fixed simulation step, a setting (default 0.02 s), not scaled
// Units are seconds. Engine::Shutdown resets everything. Threading: main thread only.
#include "platform/scene/clock.h"

namespace pf {

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static double timeAsDouble();
    static double unscaledTimeAsDouble();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static int frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float step);
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
};

}  // namespace pf
