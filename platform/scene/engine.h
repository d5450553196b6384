#pragma once
// The frame loop. One Engine::Step is one frame:
//   1. clock: Time advances (see time.h)
//   2. PollInput hook, then PreUpdate hooks (main-thread completions: readbacks, web results)
//   3. Update: start pass, then Update of every updating component in creation order
//   4. tasks: every running task whose wait is over is resumed once
//   5. Tweens hook
//   6. LateUpdate: start pass, then LateUpdate in creation order
//   7. Render hook, only if Application::WillCurrentFrameRender()
//   8. deferred destroys (Object::Destroy), until none are left
//   9. scene step: loads, unloads, asynchronous operations
//  10. EndOfFrame hooks; a pending Application::Quit is delivered
// Tree edits made during a phase (new components and objects, SetActive, SetParent, Destroy)
// never disturb the running iteration: lists are walked by index up to the length they had when
// the phase began, removed entries are blanked and compacted after the phase, and each entry is
// checked (alive, active, enabled, started, not pending destroy) right before it runs.
//
// Hooks are plain functions other libraries install (input, tweens, rendering), so this layer
// knows none of them. SetHook fills a phase's main slot (replacing it, empty to clear); AddHook
// adds more after it. A hook changing hooks takes effect next frame.
//
// Init keeps what was installed before it (hooks, scenes, handlers) and resets everything first
// when called a second time. Shutdown destroys every object (OnDisable and
// OnDestroy run), stops tasks, forgets scenes, hooks and handlers and resets Time, Random and
// Application, so each test starts from nothing; instance ids keep counting.
// Threading: main thread only; Step is not re-entrant.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/scene/application.h"
#include "platform/scene/clock.h"
#include "platform/scene/random.h"

namespace pf {

enum class EnginePhase { PollInput, PreUpdate, Tweens, Render, EndOfFrame };

// Where the frame loop is; None outside Step.
enum class FramePhase { None, Begin, Update, Tasks, Tweens, LateUpdate, Render, Destroy, Scenes, End };

struct EngineConfig {
    std::shared_ptr<Clock> clock;  // nullptr: a VirtualClock with a 1/60 s step
    uint32_t seed = 0;
    std::shared_ptr<RandomSource> random;  // nullptr: the default source
    int targetFrameRate = -1;
    int renderFrameInterval = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.f / 3.f;
    int sceneLoadFrames = 2;
};

class Engine {
public:
    static void Init(EngineConfig config = {});
    static void Shutdown();
    static bool IsInitialized();

    static void Step();
    static void Run(int frames);  // Step `frames` times, stopping early on quit

    static void SetHook(EnginePhase phase, std::function<void()> fn);
    static int AddHook(EnginePhase phase, std::function<void()> fn);  // id > 0
    static void RemoveHook(int id);

    static bool IsQuitRequested();
    static bool IsInFrame();
    static FramePhase phase();
    static Clock* clock();
};

}  // namespace pf
