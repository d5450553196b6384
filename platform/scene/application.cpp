/*
 * Holds the application-wide settings and turns outside events into component callbacks and
 * handler calls. Everything lives in one global state: setters clamp what they store, and the Send
 * functions drop repeats of pause and focus before passing them to the scene. Quitting takes two
 * steps, a request flag and a later delivery, which the frame loop completes through the
 * end-of-frame function.
 */
#include "platform/scene/application.h"

#include <algorithm>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/scene_internal.h"
#include "platform/scene/time.h"

namespace pf {

namespace {
struct LowMemoryHandler {
    Application::LowMemoryFn plain = nullptr;
    Application::LowMemoryCtxFn withCtx = nullptr;
    void* ctx = nullptr;
    // All three members count, so one function registered with two different ctx values is two
    // handlers.
    bool operator==(const LowMemoryHandler&) const = default;
};

struct AppState {
    int targetFrameRate = -1;
    int renderFrameInterval = 1;
    int64_t renderFromFrame = 0;
    // Set as soon as Quit is called; quitDelivered follows when the event goes out. Only
    // ApplicationReset clears either.
    bool quitRequested = false;
    bool quitDelivered = false;
    bool paused = false;
    bool focused = true;
    std::vector<LowMemoryHandler> lowMemory;
    std::function<void()> unloadUnusedAssets;
};
AppState g_app;

// The flag is set before sending, so isQuitting is already true inside OnApplicationQuit and a
// nested Quit does not send the event again.
void DeliverQuit() {
    if (g_app.quitDelivered) return;
    g_app.quitDelivered = true;
    detail::SceneAccess::SendAppEvent(detail::SceneAccess::AppEvent::Quit, true);
}

void AddHandler(LowMemoryHandler h) {
    if (std::find(g_app.lowMemory.begin(), g_app.lowMemory.end(), h) == g_app.lowMemory.end())
        g_app.lowMemory.push_back(h);
}

void RemoveHandler(LowMemoryHandler h) {
    auto& v = g_app.lowMemory;
    v.erase(std::remove(v.begin(), v.end(), h), v.end());
}
}  // namespace

int Application::targetFrameRate() {
    return g_app.targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    // Zero and negative rates all become -1, no limit.
    g_app.targetFrameRate = fps > 0 ? fps : -1;
}
int Application::renderFrameInterval() {
    return g_app.renderFrameInterval;
}
void Application::SetRenderFrameInterval(int interval) {
    // The minimum of 1 also keeps the modulo in WillCurrentFrameRender from dividing by zero.
    g_app.renderFrameInterval = std::max(1, interval);
}
bool Application::WillCurrentFrameRender() {
    // Both conditions must hold: with interval 3 and renderFromFrame 4, the first frame to render
    // is 6, not 4.
    return Time::frameCount() >= g_app.renderFromFrame && Time::frameCount() % g_app.renderFrameInterval == 0;
}
int64_t Application::renderFromFrame() {
    return g_app.renderFromFrame;
}
void Application::SetRenderFromFrame(int64_t frame) {
    g_app.renderFromFrame = std::max<int64_t>(0, frame);
}

void Application::Quit() {
    g_app.quitRequested = true;
    if (!Engine::IsInFrame()) DeliverQuit();
}

bool Application::isQuitting() {
    return g_app.quitDelivered;
}
bool Application::isPaused() {
    return g_app.paused;
}
bool Application::isFocused() {
    return g_app.focused;
}

void Application::SendPause(bool paused) {
    if (g_app.paused == paused) return;
    // Stored before sending, so a component that asks isPaused in its callback sees the new value.
    g_app.paused = paused;
    detail::SceneAccess::SendAppEvent(detail::SceneAccess::AppEvent::Pause, paused);
}

void Application::SendFocus(bool focused) {
    if (g_app.focused == focused) return;
    g_app.focused = focused;
    detail::SceneAccess::SendAppEvent(detail::SceneAccess::AppEvent::Focus, focused);
}

void Application::SendLowMemory() {
    // Because of the copy, a handler removed during this pass is still called in it, so its ctx
    // must stay valid until the pass ends.
    const auto handlers = g_app.lowMemory;  // a handler may add or remove handlers
    for (const LowMemoryHandler& h : handlers) {
        if (h.plain)
            h.plain();
        else if (h.withCtx)
            h.withCtx(h.ctx);
    }
}

void Application::AddLowMemoryHandler(LowMemoryFn fn) {
    if (fn) AddHandler({fn, nullptr, nullptr});
}
void Application::RemoveLowMemoryHandler(LowMemoryFn fn) {
    // A null function matches nothing, since the add functions never store one.
    RemoveHandler({fn, nullptr, nullptr});
}
void Application::AddLowMemoryHandler(LowMemoryCtxFn fn, void* ctx) {
    if (fn) AddHandler({nullptr, fn, ctx});
}
void Application::RemoveLowMemoryHandler(LowMemoryCtxFn fn, void* ctx) {
    RemoveHandler({nullptr, fn, ctx});
}
int Application::lowMemoryHandlerCount() {
    return static_cast<int>(g_app.lowMemory.size());
}

void Application::SetUnloadUnusedAssetsHook(std::function<void()> hook) {
    g_app.unloadUnusedAssets = std::move(hook);
}
void Application::UnloadUnusedAssets() {
    // Runs a copy, so the hook may replace itself while it is running.
    if (auto hook = g_app.unloadUnusedAssets) hook();
}

namespace detail {
// Also drops the low-memory handlers and the unload hook. Engine::Shutdown gets here after
// destroying the objects, so their last callbacks still see the old state.
void ApplicationReset() {
    g_app = AppState{};
}
void ApplicationEndOfFrame() {
    if (g_app.quitRequested) DeliverQuit();
}
bool ApplicationQuitRequested() {
    return g_app.quitRequested;
}
}  // namespace detail

}  // namespace pf
