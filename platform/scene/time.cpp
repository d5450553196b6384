/*
 * Keeps frame time in one g_time state that the getters read. TimeReset restores the defaults and
 * drops the clock, so TimeStart has to follow it to attach one and take the baseline reading.
 * TimeBeginFrame then advances the deltas, sums and frame count once per call, while
 * realtimeSinceStartup reads the clock on demand.
 */
#include "platform/scene/time.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/scene_internal.h"

namespace pf {

namespace {
struct TimeState {
    Clock* clock = nullptr;
    double start = 0;      // clock reading at TimeStart
    double lastFrame = 0;  // clock reading at the previous frame
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    double time = 0;
    double unscaledTime = 0;
    int frameCount = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.f / 3.f;
};
TimeState g_time;
}  // namespace

float Time::deltaTime() {
    return g_time.deltaTime;
}
float Time::unscaledDeltaTime() {
    return g_time.unscaledDeltaTime;
}
float Time::time() {
    return static_cast<float>(g_time.time);
}
float Time::unscaledTime() {
    return static_cast<float>(g_time.unscaledTime);
}
double Time::timeAsDouble() {
    return g_time.time;
}
double Time::unscaledTimeAsDouble() {
    return g_time.unscaledTime;
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(realtimeSinceStartupAsDouble());
}
double Time::realtimeSinceStartupAsDouble() {
    // Without a clock this is 0, and a clock reading earlier than the start also gives 0.
    return g_time.clock ? std::max(0.0, g_time.clock->Now() - g_time.start) : 0.0;
}
int Time::frameCount() {
    return g_time.frameCount;
}
float Time::timeScale() {
    return g_time.timeScale;
}
void Time::SetTimeScale(float scale) {
    g_time.timeScale = (std::isnan(scale) || scale < 0.f) ? 0.f : scale;
}
float Time::fixedDeltaTime() {
    return g_time.fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float step) {
    if (step > 0.f && std::isfinite(step)) g_time.fixedDeltaTime = step;
}
float Time::maximumDeltaTime() {
    return g_time.maximumDeltaTime;
}
void Time::SetMaximumDeltaTime(float seconds) {
    // Infinity passes here and removes the cap, whereas the fixed step must be finite.
    if (seconds > 0.f && !std::isnan(seconds)) g_time.maximumDeltaTime = seconds;
}

namespace detail {

// The setters ignore unusable values, so a zero or NaN argument leaves the default in place.
void TimeReset(float fixedDeltaTime, float maximumDeltaTime) {
    g_time = TimeState{};
    Time::SetFixedDeltaTime(fixedDeltaTime);
    Time::SetMaximumDeltaTime(maximumDeltaTime);
}

void TimeStart(Clock* clock) {
    g_time.clock = clock;
    g_time.start = g_time.lastFrame = clock ? clock->Now() : 0.0;
}

void TimeBeginFrame() {
    Clock* clock = g_time.clock;
    // With no clock the delta is 0 but the frame still counts.
    double now = g_time.lastFrame;
    if (clock) {
        clock->BeginFrame();
        now = clock->Now();
    }
    const double raw = std::max(0.0, now - g_time.lastFrame);
    g_time.lastFrame = now;
    g_time.unscaledDeltaTime = static_cast<float>(raw);
    // A 2 s stall with the 1/3 s cap and timeScale 0.5 gives deltaTime 1/6, while unscaledTime
    // still grows by 2.
    g_time.deltaTime = std::min(g_time.unscaledDeltaTime, g_time.maximumDeltaTime) * g_time.timeScale;
    g_time.time += g_time.deltaTime;
    g_time.unscaledTime += raw;
    ++g_time.frameCount;
}

}  // namespace detail
}  // namespace pf
