/*
 * Checks the start-up sequence inside the test process: the start hook builds one persistent
 * object whose components stand in a fixed order, and the loading scene then hands over to the
 * main scene. The engine, the singletons, the data folder path and the shared store are
 * process-wide, so the fixture resets them around each test. The scene test runs the hook first,
 * then registers the scenes, loads one and steps the engine by hand.
 */
#include "ads/ad_m.h"
#include "app/make_dont_destroy_mgers.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/scene_ids.h"
#include "core/android_backkey.h"
#include "core/pool_m.h"
#include "core/setting_for_main_scene.h"
#include "core/setting_for_whole_game.h"
#include "core/ston_base.h"
#include "core/update_m.h"
#include "data/app_setting_m.h"
#include "data/localize_m.h"
#include "data/prefs_m.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/key_value_store.h"
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <typeinfo>

namespace {

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep apart tests that run in parallel processes or one
        // after another in this one.
        dir = std::filesystem::temp_directory_path() /
              ("slosh_startup_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        pf::DataFolder::SetPath(dir.string());
        pf::Engine::Init({});
        StonBase::ResetForTests();
        AdM::ResetForTests();
    }
    void TearDown() override {
        pf::Engine::Shutdown();
        StonBase::ResetForTests();
        pf::tw::Shutdown();
        // The shared store is closed before the folder is deleted, so the next test doesn't
        // inherit a store opened by this one.
        pf::KeyValueStore::CloseShared();
        pf::DataFolder::SetPath("");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

}  // namespace

TEST_F(StartupTest, ManagersAreAttachedInInitialisationOrder) {
    pf::GameObject* go = MakeDontDestroyMgers::OnBeforeSceneLoad();
    EXPECT_EQ(go->name(), "DontDestroyManager");
    EXPECT_EQ(go->sceneIndex(), pf::kDontDestroyOnLoadScene);

    const std::vector<const std::type_info*> want{
        &typeid(SettingForWholeGame), &typeid(PrefsM), &typeid(AppSettingM), &typeid(LocalizeM), &typeid(AdM),
        &typeid(AndroidBackkey),      &typeid(UpdateM)};

    std::vector<const std::type_info*> got;
    // The object's own transform is skipped, so got holds just the managers, in component order.
    for (pf::Component* c : go->components())
        if (c != go->transform()) got.push_back(&typeid(*c));
    ASSERT_EQ(got.size(), want.size());
    // The type_info objects are compared, not their addresses, as the language doesn't promise one
    // address per type. The size check above keeps got[i] in range.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(*got[i], *want[i]) << "component " << i;

    EXPECT_TRUE(SettingForWholeGame::IsInited());
    EXPECT_EQ(UpdateM::ST(), go->GetComponent<UpdateM>());
}

TEST_F(StartupTest, LoadingSceneBringsUpTheMainSceneAndLeaves) {
    MakeDontDestroyMgers::OnBeforeSceneLoad();
    scenes::RegisterAll();
    ASSERT_TRUE(pf::SceneManager::LoadScene(scenes::LOADING));
    EXPECT_TRUE(pf::SceneManager::IsLoaded(scenes::LOADING));

    // The test never loads MAIN itself, so the loading scene has to bring it in. The limit of 600
    // steps turns a load that never ends into a failed check instead of a hang.
    for (int i = 0; i < 600 && pf::SceneManager::IsLoaded(scenes::LOADING); ++i) pf::Engine::Step();
    EXPECT_FALSE(pf::SceneManager::IsLoaded(scenes::LOADING));
    EXPECT_TRUE(pf::SceneManager::IsLoaded(scenes::MAIN));
    EXPECT_EQ(pf::SceneManager::activeSceneIndex(), scenes::MAIN);
    EXPECT_TRUE(AdM::IsInited());

    pf::GameObject* root = scenes::MainRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(SettingForMainScene::IsInited());
    // The main scene's managers are found through the registry built from "Root".
    PoolM* pool = PoolM::ST();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(StonBase::getFromDic<PoolM>(), pool);
    EXPECT_TRUE(pool->transform()->IsChildOf(root->transform()));
    // The persistent managers survived the scene change.
    EXPECT_NE(UpdateM::ST(), nullptr);
}
