/*
 * Drives the back key with pushed Escape events and direct OnBackkey calls. Menus register
 * callbacks in a static list whose last entry alone handles a press; with the list empty, the
 * press asks for a quit dialog instead, and its answer decides whether the engine is told to quit.
 */
#include "core/android_backkey.h"

#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "scene_fixture.h"

#include <string>
#include <vector>

namespace {

struct Menu {
    std::vector<std::string>* log;
    std::string name;
    void Back() { log->push_back(name); }
    // Built anew on each call, yet it still finds the registered entry, because callbacks compare
    // by object and method.
    HCallback<> cb() { return {this, &Menu::Back}; }
};

class BackkeyTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        pf::Input::Reset();
        // Polls input as part of the frame, so a pushed event takes effect once Frames runs.
        pf::Engine::SetHook(pf::EnginePhase::PollInput, [] { pf::Input::Poll(0); });
        key = pf::GameObject::Create("DontDestroyManager")->AddComponent<AndroidBackkey>();
    }
    void TearDown() override {
        SceneTest::TearDown();
        pf::Input::Reset();
    }
    static void PressBack() {
        pf::InputEvent e;
        e.type = pf::InputEvent::Type::KeyDown;
        e.key = pf::Key::Escape;
        pf::Input::Push(e);
    }
    AndroidBackkey* key = nullptr;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(BackkeyTest, TopMenuHandlesAndHidingHandsBack) {
    Menu a{&log, "A"}, b{&log, "B"};
    AndroidBackkey::setCallback(a.cb());
    AndroidBackkey::setCallback(b.cb());
    // No key-up follows, so the key stays down for all three frames and must still count as one
    // press.
    PressBack();
    Frames(3);
    EXPECT_EQ(log, std::vector<std::string>{"B"});  // one press, one call, top only

    AndroidBackkey::RemCallback(b.cb());
    key->OnBackkey();
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A"}));

    // Shown again: moves to the top without being listed twice.
    AndroidBackkey::setCallback(b.cb());
    // The list goes from A, B to B, A: adding a listed callback moves it to the end.
    AndroidBackkey::setCallback(a.cb());
    EXPECT_EQ(AndroidBackkey::callbacks().size(), 2u);
    key->OnBackkey();
    EXPECT_EQ(log.back(), "A");
}

TEST_F(BackkeyTest, NoMenuAsksToQuitAndOnlyYesQuitsAFrameLater) {
    key->OnBackkey();  // no dialog manager: nothing happens
    EXPECT_FALSE(pf::Engine::IsQuitRequested());

    int asked = 0;
    AndroidBackkey::DialogAnswer answer;
    AndroidBackkey::s_showExitDialog =
        HCallback<AndroidBackkey::DialogAnswer>([&](AndroidBackkey::DialogAnswer a) {
            ++asked;
            answer = a;
        });
    key->OnBackkey();
    ASSERT_EQ(asked, 1);
    answer(1, false, false);
    Frames(2);
    EXPECT_FALSE(pf::Engine::IsQuitRequested());

    answer(2, true, false);
    // The yes is acted on in the next frame, not inside the answer call.
    EXPECT_FALSE(pf::Engine::IsQuitRequested());
    Frames(1);
    EXPECT_TRUE(pf::Engine::IsQuitRequested());
}
