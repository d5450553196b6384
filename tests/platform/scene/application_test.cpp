// Render frame interval, application events, quitting, low memory and the engine's hooks.
#include "scene_fixture.h"

using namespace scenetest;
using pf::Application;
using pf::Engine;
using pf::GameObject;

namespace {

using App = SceneTest;

// A frame renders when its number divides by the interval, and an interval of 0 acts like 1. Each
// case calls Init again, and the expected frame numbers start over from 1.
TEST_F(App, RenderFrameInterval) {
    struct Case {
        int interval;
        std::vector<int> rendered;  // of frames 1..6
    };
    for (const Case& c :
         {Case{1, {1, 2, 3, 4, 5, 6}}, Case{2, {2, 4, 6}}, Case{3, {3, 6}}, Case{0, {1, 2, 3, 4, 5, 6}}}) {
        Engine::Init({.clock = clock, .renderFrameInterval = c.interval});
        std::vector<int> rendered;
        Engine::SetHook(pf::EnginePhase::Render, [&] {
            // Inside the render phase the query must agree that this frame renders. The hook
            // doesn't run at all on skipped frames, so the vector records just the rendered ones.
            EXPECT_TRUE(Application::WillCurrentFrameRender());
            rendered.push_back(pf::Time::frameCount());
        });
        Engine::Run(6);
        EXPECT_EQ(rendered, c.rendered) << "interval " << c.interval;
    }
}

TEST_F(App, PauseAndFocusReachActiveEnabledComponentsOnChange) {
    GameObject::Create("a")->AddComponent<Probe>("A");
    GameObject::Create("b")->AddComponent<Probe>("B")->SetEnabled(false);
    auto* c = GameObject::Create("c");
    c->AddComponent<Probe>("C");
    c->SetActive(false);
    // Drops the Awake and OnEnable events logged during the setup.
    Take();
    Application::SendPause(false);  // no change
    Application::SendPause(true);
    Application::SendFocus(false);
    Application::SendFocus(false);
    Application::SendFocus(true);
    // Repeated values are swallowed: of five calls, three change something. B is disabled and C
    // sits on an inactive object, so neither hears of them.
    EXPECT_EQ(Take(), (Events{"A.Pause1", "A.Focus0", "A.Focus1"}));
    EXPECT_TRUE(Application::isPaused());
}

TEST_F(App, QuitInsideAFrameIsDeliveredOnceAtItsEnd) {
    auto* p = GameObject::Create("a")->AddComponent<Probe>("A");
    p->onUpdate = [](Probe*) {
        if (pf::Time::frameCount() == 2) {
            // Inside a frame Quit just leaves a request, so a second call adds nothing and
            // isQuitting stays false for the rest of the update.
            Application::Quit();
            Application::Quit();
            EXPECT_FALSE(Application::isQuitting());
        }
    };
    // Asks for ten frames but stops after the second, where the request was made. That frame is
    // still completed, which is why A.Quit is the last entry in the log.
    Engine::Run(10);
    EXPECT_TRUE(Engine::IsQuitRequested());
    EXPECT_TRUE(Application::isQuitting());
    EXPECT_EQ(pf::Time::frameCount(), 2);
    auto log = Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "A.Quit"), 1);
    EXPECT_EQ(log.back(), "A.Quit");
}

// Handlers without a context are plain functions that can't capture a local, so the count lives at
// file scope and the test sets it to zero first.
int g_lowMemoryCalls = 0;
void CountLowMemory() {
    ++g_lowMemoryCalls;
}
// The context is the address of the caller's counter, which has to outlive the registration.
void CountWithContext(void* ctx) {
    ++*static_cast<int*>(ctx);
}
// Changes the handler list while SendLowMemory is going through it. The other handlers must still
// get their call in that round.
void RemoveSelf() {
    ++g_lowMemoryCalls;
    Application::RemoveLowMemoryHandler(&RemoveSelf);
}

TEST_F(App, LowMemoryHandlers) {
    g_lowMemoryCalls = 0;
    int ctxCalls = 0;
    Application::RemoveLowMemoryHandler(&CountLowMemory);  // not there: nothing happens
    Application::AddLowMemoryHandler(&CountLowMemory);
    Application::AddLowMemoryHandler(&CountLowMemory);
    Application::AddLowMemoryHandler(&CountWithContext, &ctxCalls);
    Application::AddLowMemoryHandler(&RemoveSelf);
    // Four adds make three handlers, because the same function added twice is kept once.
    EXPECT_EQ(Application::lowMemoryHandlerCount(), 3);
    Application::SendLowMemory();
    // One call from CountLowMemory and one from RemoveSelf. The second round adds just one, as
    // RemoveSelf has gone.
    EXPECT_EQ(g_lowMemoryCalls, 2);
    EXPECT_EQ(ctxCalls, 1);
    Application::SendLowMemory();
    EXPECT_EQ(g_lowMemoryCalls, 3);
    // A handler with a context is removed by the same function and context pair it was added with.
    Application::RemoveLowMemoryHandler(&CountWithContext, &ctxCalls);
    Application::RemoveLowMemoryHandler(&CountLowMemory);
    Application::SendLowMemory();
    EXPECT_EQ(g_lowMemoryCalls, 3);
    EXPECT_EQ(ctxCalls, 2);

    int unloads = 0;
    Application::UnloadUnusedAssets();  // no hook: nothing
    Application::SetUnloadUnusedAssetsHook([&] { ++unloads; });
    Application::UnloadUnusedAssets();
    EXPECT_EQ(unloads, 1);
}

// SetHook fills one slot for the phase and is cleared with nullptr, while AddHook adds a further
// hook that is removed by its id. Both run in the first step and neither in the second.
TEST_F(App, HooksAddRemoveAndResetOnShutdown) {
    int main = 0, extra = 0;
    Engine::SetHook(pf::EnginePhase::PreUpdate, [&] { ++main; });
    const int id = Engine::AddHook(pf::EnginePhase::PreUpdate, [&] { ++extra; });
    Engine::Step();
    Engine::RemoveHook(id);
    Engine::SetHook(pf::EnginePhase::PreUpdate, nullptr);
    Engine::Step();
    EXPECT_EQ(main, 1);
    EXPECT_EQ(extra, 1);
    Engine::SetHook(pf::EnginePhase::PreUpdate, [&] { ++main; });
    Application::SetTargetFrameRate(60);
    // Shutdown drops the hook that was just installed, so main stays at 1 after the next step, and
    // the frame rate goes back to its default of -1.
    Engine::Shutdown();
    Engine::Init({.clock = clock});
    Engine::Step();
    EXPECT_EQ(main, 1);
    EXPECT_EQ(Application::targetFrameRate(), -1);
}

TEST_F(App, WhatIsInstalledBeforeTheFirstInitIsKept) {
    // Puts the engine back in its state before Init, so the hook and the scene below are
    // registered while it isn't running. Init must not wipe them.
    Engine::Shutdown();
    int polls = 0;
    Engine::SetHook(pf::EnginePhase::PollInput, [&] { ++polls; });
    pf::SceneManager::RegisterScene(0, "Loading", [] {});
    Engine::Init({.clock = clock});
    Engine::Step();
    EXPECT_EQ(polls, 1);
    EXPECT_TRUE(pf::SceneManager::IsRegistered(0));
}

TEST_F(App, QuitOutsideAFrameIsDeliveredAtOnce) {
    GameObject::Create("a")->AddComponent<Probe>("A");
    Take();
    // With no frame in progress there is no end of frame to wait for, so the hook runs inside the
    // call. Run then sees the request and does no frames, leaving the count at 0.
    Application::Quit();
    EXPECT_EQ(Take(), (Events{"A.Quit"}));
    EXPECT_TRUE(Engine::IsQuitRequested());
    Engine::Run(3);
    EXPECT_EQ(pf::Time::frameCount(), 0);
}

}  // namespace
