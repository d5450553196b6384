#pragma once
// Application-wide settings and events.
//
// Frame pacing: targetFrameRate is a request the app's run loop honours (the engine does not
// sleep); -1 means as fast as possible. A frame renders when frameCount % renderFrameInterval is
// 0, so with interval n only every n-th frame runs the render hook; logic runs every frame. A run
// that only wants its last picture may also say that no frame before renderFromFrame renders.
//
// Events go to every active and enabled component, in depth-first scene order:
//   SendPause(paused) -> OnApplicationPause, SendFocus(focused) -> OnApplicationFocus, each only
//   when the state changes (the app starts unpaused and focused).
//   Quit() -> OnApplicationQuit once, then Engine::IsQuitRequested() is true. Called inside a
//   frame the quit is delivered at the end of that frame, otherwise at once.
//   SendLowMemory() -> the low-memory handlers, in the order added (adding one that is already
//   there moves nothing and adds nothing).
// Engine::Shutdown resets all of it. Threading: main thread only.
#include <cstdint>
#include <functional>

namespace pf {

class Application {
public:
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static int renderFrameInterval();
    static void SetRenderFrameInterval(int interval);  // values below 1 become 1
    static bool WillCurrentFrameRender();
    static void SetRenderFromFrame(int64_t frame);  // 0: from the first frame (Engine::Init)
    static int64_t renderFromFrame();

    static void Quit();
    static bool isQuitting();  // OnApplicationQuit has been (or is being) delivered
    static bool isPaused();
    static bool isFocused();

    static void SendPause(bool paused);
    static void SendFocus(bool focused);
    static void SendLowMemory();

    using LowMemoryFn = void (*)();
    using LowMemoryCtxFn = void (*)(void* ctx);
    static void AddLowMemoryHandler(LowMemoryFn fn);
    static void RemoveLowMemoryHandler(LowMemoryFn fn);
    static void AddLowMemoryHandler(LowMemoryCtxFn fn, void* ctx);
    static void RemoveLowMemoryHandler(LowMemoryCtxFn fn, void* ctx);
    static int lowMemoryHandlerCount();

    // Resource caches plug in here; UnloadUnusedAssets calls it (nothing when unset).
    static void SetUnloadUnusedAssetsHook(std::function<void()> hook);
    static void UnloadUnusedAssets();
};

}  // namespace pf
