/*
 * Drives the frame: Step moves a global phase marker through a fixed order and runs hooks,
 * component passes, tasks, destroys and scene work in between. The marker is also what tells the
 * rest of the program whether a frame is running, which decides when a quit is delivered. Init
 * connects the clock, time, random and application settings, and Shutdown tears down objects first
 * and shared state last.
 */
#include "platform/scene/engine.h"

#include <cassert>
#include <vector>

#include "platform/scene/application.h"
#include "platform/scene/rect_transform.h"
#include "platform/scene/scene_internal.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/time.h"

namespace pf {

namespace detail {
bool ApplicationQuitRequested();
}

namespace {
// Must equal the number of EnginePhase values, which index the arrays below directly: PollInput is
// 0 and EndOfFrame is 4.
constexpr int kHookPhases = 5;

struct Hook {
    int id;
    std::function<void()> fn;
};

struct EngineState {
    bool initialized = false;
    FramePhase phase = FramePhase::None;
    // Held here for as long as the engine runs, because Time is given only the raw pointer.
    std::shared_ptr<Clock> clock;
    std::function<void()> slots[kHookPhases];
    std::vector<Hook> extra[kHookPhases];
    int nextHookId = 1;
};
EngineState g_engine;

// The main slot runs first, then the added hooks in the order they were added.
void RunHooks(EnginePhase p) {
    const int i = static_cast<int>(p);
    // Copies: a hook may replace or remove hooks, which then takes effect next frame.
    if (auto slot = g_engine.slots[i]) slot();
    if (g_engine.extra[i].empty()) return;
    const auto extra = g_engine.extra[i];
    for (const Hook& h : extra)
        if (h.fn) h.fn();
}

void ResetStatics() {
    detail::TimeReset(0.02f, 1.f / 3.f);
    detail::SceneManagerReset();
    detail::ApplicationReset();
    Random::Reset();
    RectTransform::SetRootRectSize(Vec2(0.f));
}
}  // namespace

// Hooks, scene registrations and handlers made before the first Init are kept: libraries and
// the app may install them in any order. Only a second Init starts from nothing.
void Engine::Init(EngineConfig config) {
    // A second Init goes through Shutdown, so it must not be called inside a frame either.
    if (g_engine.initialized) Shutdown();
    g_engine.clock = config.clock ? std::move(config.clock) : std::make_shared<VirtualClock>(1.0 / 60.0);
    detail::TimeReset(config.fixedDeltaTime, config.maximumDeltaTime);
    detail::TimeStart(g_engine.clock.get());
    if (config.random) Random::SetSource(std::move(config.random));
    // Seeding comes after the source is installed, so the seed applies to the new source.
    Random::SetSeed(config.seed);
    Application::SetTargetFrameRate(config.targetFrameRate);
    Application::SetRenderFrameInterval(config.renderFrameInterval);
    Application::SetRenderFromFrame(0);
    SceneManager::SetLoadFrames(config.sceneLoadFrames);
    g_engine.initialized = true;
}

void Engine::Shutdown() {
    assert(g_engine.phase == FramePhase::None && "Shutdown inside a frame");
    // Objects go first because their OnDisable and OnDestroy run here and may still use the clock,
    // hooks and settings that the next lines discard.
    detail::SceneAccess::DestroyAll();
    detail::ClearTasks();
    g_engine = EngineState{};
    ResetStatics();
}

bool Engine::IsInitialized() {
    return g_engine.initialized;
}

void Engine::Step() {
    if (g_engine.phase != FramePhase::None) {
        // With asserts compiled out, a nested call does nothing and the outer frame carries on.
        assert(false && "Engine::Step is not re-entrant");
        return;
    }
    if (!g_engine.initialized) Init();
    using SA = detail::SceneAccess;
    // From here IsInFrame is true, so Application::Quit only records the request.
    g_engine.phase = FramePhase::Begin;
    detail::TimeBeginFrame();
    RunHooks(EnginePhase::PollInput);
    RunHooks(EnginePhase::PreUpdate);

    g_engine.phase = FramePhase::Update;
    SA::RunStartPass();
    SA::RunUpdate();

    g_engine.phase = FramePhase::Tasks;
    detail::RunTasks();

    g_engine.phase = FramePhase::Tweens;
    RunHooks(EnginePhase::Tweens);

    g_engine.phase = FramePhase::LateUpdate;
    // The second start pass lets a component created during Update, the tasks or the tweens get
    // its Start before LateUpdate.
    SA::RunStartPass();
    SA::RunLateUpdate();

    // Decided only now, so render settings changed by this frame's logic already count for it.
    if (Application::WillCurrentFrameRender()) {
        g_engine.phase = FramePhase::Render;
        RunHooks(EnginePhase::Render);
    }

    g_engine.phase = FramePhase::Destroy;
    // Runs before the scene step, so that step begins with this frame's destroyed objects already
    // gone.
    SA::ProcessDestroyQueue();

    g_engine.phase = FramePhase::Scenes;
    detail::SceneManagerStep();
    SA::ProcessDestroyQueue();  // what the new scenes' Awake/OnEnable destroyed

    g_engine.phase = FramePhase::End;
    RunHooks(EnginePhase::EndOfFrame);
    // Comes after the hooks, so a quit requested by an EndOfFrame hook is delivered in the same
    // frame.
    detail::ApplicationEndOfFrame();
    g_engine.phase = FramePhase::None;
}

// The quit test comes before each Step: a quit during the third of ten frames lets that frame
// finish and skips the other seven. If a quit is already pending, no frame runs.
void Engine::Run(int frames) {
    for (int i = 0; i < frames && !IsQuitRequested(); ++i) Step();
}

void Engine::SetHook(EnginePhase phase, std::function<void()> fn) {
    g_engine.slots[static_cast<int>(phase)] = std::move(fn);
}

int Engine::AddHook(EnginePhase phase, std::function<void()> fn) {
    // Ids start at 1, so 0 can stand for no hook. Shutdown restarts the count, so an id is
    // meaningful only until then.
    const int id = g_engine.nextHookId++;
    g_engine.extra[static_cast<int>(phase)].push_back({id, std::move(fn)});
    return id;
}

void Engine::RemoveHook(int id) {
    // An id does not say which phase it belongs to, so every list is searched; an unknown id
    // removes nothing. Main slots have no id and are cleared through SetHook.
    for (auto& list : g_engine.extra) std::erase_if(list, [id](const Hook& h) { return h.id == id; });
}

bool Engine::IsQuitRequested() {
    return detail::ApplicationQuitRequested();
}
bool Engine::IsInFrame() {
    return g_engine.phase != FramePhase::None;
}
FramePhase Engine::phase() {
    return g_engine.phase;
}
// Null before the first Init and after Shutdown. The engine keeps its share, so callers must not
// delete it.
Clock* Engine::clock() {
    return g_engine.clock.get();
}

}  // namespace pf
