/*
 * Checks two components that apply global settings as soon as they are added: one for frame rate,
 * screen rotation and low memory handling, the other for the tween library. Both must act only
 * once per run, so the tests change a value afterwards and watch that it stays changed.
 */
#include "core/setting_for_main_scene.h"
#include "core/setting_for_whole_game.h"

#include "platform/device/screen.h"
#include "platform/scene/application.h"
#include "platform/scene/game_object.h"
#include "platform/tween/tween.h"
#include "scene_fixture.h"

namespace {
class SettingsTest : public SceneTest {
protected:
    // Tween settings and screen state are global as well, so they are cleared here to keep one
    // test's values out of the next.
    void TearDown() override {
        SceneTest::TearDown();
        pf::tw::Shutdown();
        pf::Screen::Reset();
    }
};
}  // namespace

TEST_F(SettingsTest, WholeGameSettingsApplyOncePerRun) {
    pf::GameObject* go = pf::GameObject::Create("M");
    auto* s = go->AddComponent<SettingForWholeGame>();
    EXPECT_TRUE(SettingForWholeGame::IsInited());
    EXPECT_EQ(pf::Application::targetFrameRate(), 60);
    EXPECT_EQ(pf::Screen::orientationMode(), pf::ScreenOrientation::AutoRotation);
    EXPECT_TRUE(pf::Screen::autorotateToPortraitUpsideDown());
    EXPECT_EQ(pf::Application::lowMemoryHandlerCount(), 1);

    // Changed later by someone else: neither re-enabling nor a second copy applies it again.
    pf::Application::SetTargetFrameRate(30);
    // Switching off and on runs the enable step again, which must not bring back 60.
    s->SetEnabled(false);
    s->SetEnabled(true);
    pf::GameObject::Create("M2")->AddComponent<SettingForWholeGame>();
    EXPECT_EQ(pf::Application::targetFrameRate(), 30);
    // A second handler would run the unloading twice for each warning.
    EXPECT_EQ(pf::Application::lowMemoryHandlerCount(), 1);

    bool unloaded = false;
    pf::Application::SetUnloadUnusedAssetsHook([&] { unloaded = true; });
    pf::Application::SendLowMemory();
    EXPECT_TRUE(unloaded);
}

TEST_F(SettingsTest, MainSceneSettingsConfigureTweensOnceAndKillThemOnQuit) {
    pf::GameObject::Create("Root")->AddComponent<SettingForMainScene>();
    const pf::tw::Settings& s = pf::tw::CurrentSettings();
    EXPECT_TRUE(s.recycleAll);
    EXPECT_FALSE(s.safeMode);
    EXPECT_TRUE(s.logErrorsOnly);
    EXPECT_EQ(s.tweenCapacity, 150);
    EXPECT_EQ(s.sequenceCapacity, 100);
    EXPECT_TRUE(s.autoPlay);
    EXPECT_TRUE(s.autoKill);
    EXPECT_FALSE(s.smoothDeltaTime);

    pf::tw::Settings other;
    // The capacity 10 serves as a marker: a second setup would put 150 back.
    other.tweenCapacity = 10;
    pf::tw::Init(other);
    pf::GameObject::Create("Root2")->AddComponent<SettingForMainScene>();
    EXPECT_EQ(pf::tw::CurrentSettings().tweenCapacity, 10);

    float v = 0;
    // No frame is stepped, so this five second tween cannot finish by itself; only quitting can
    // bring the count to 0.
    pf::tw::Value(0.f, 1.f, 5.f, [&v](float x) { v = x; });
    ASSERT_EQ(pf::tw::ActiveCount(), 1);
    pf::Application::Quit();
    EXPECT_EQ(pf::tw::ActiveCount(), 0);
}
