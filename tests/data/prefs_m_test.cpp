/*
 * Runs the preferences component through simulated app launches. Each launch() ends the previous
 * engine and closes the shared store, then starts again on the same temporary data folder, so a
 * value seen in a later launch must have gone through the store. The tests change the live record
 * behind Dat, trigger a save by quit, pause or SaveData, and then check a new launch or read the
 * store directly with stored().
 */
#include "data/prefs_m.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/useful.h"
#include "platform/scene/application.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/storage_test_support.h"

namespace {

// One launch of the app as far as preferences go: the engine, the manager object, PrefsM.
class PrefsMTest : public ::testing::Test {
protected:
    void SetUp() override { pf::DataFolder::SetPath(dir.path()); }
    // The store is closed before the folder path is cleared. The directory itself goes later, when
    // dir is destroyed with the fixture.
    void TearDown() override {
        endLaunch();
        Useful::ResetForTests();
        pf::DataFolder::SetPath("");
    }

    // Nothing in here saves, so calling this twice in a row acts like a killed process. Pointers
    // from an earlier launch must not be used afterwards.
    PrefsM* launch() {
        endLaunch();
        pf::Engine::Init();
        StonBase::ResetForTests();
        PrefsM::ResetForTests();
        pf::GameObject* go = pf::GameObject::Create("DontDestroyManager");
        pf::GameObject::DontDestroyOnLoad(go);
        return go->AddComponent<PrefsM>();
    }
    // The process ends: the store is closed like an exit would close it.
    void endLaunch() {
        // The engine may not be running: launch() calls this before the first start, and TearDown
        // may call it after a test has already ended its launch.
        if (pf::Engine::IsInitialized()) pf::Engine::Shutdown();
        pf::KeyValueStore::CloseShared();
    }
    // Bypasses the component, so unsaved changes in Dat do not show here, and Read counts no
    // launch.
    static AppData stored() { return PrefsStorage::Read(pf::KeyValueStore::Shared(), Useful::AppVersion()); }

    storage_test::TempDir dir;
};

TEST_F(PrefsMTest, EachLaunchCountsOnceAndQuitSaves) {
    PrefsM* p = launch();
    ASSERT_TRUE(p->Dat);
    EXPECT_EQ(p->Dat->LchCnt, 1);
    EXPECT_EQ(p->Dat->LchCntV, 1);
    EXPECT_EQ(PrefsM::ST(), p);
    EXPECT_EQ(PrefsM::ST()->Dat->LchCnt, 1) << "resolving again loads nothing more";
    p->Dat->LastContID = "Cont03";
    pf::Application::Quit();

    p = launch();
    EXPECT_EQ(p->Dat->LchCnt, 2);
    EXPECT_EQ(p->Dat->LchCntV, 2);
    EXPECT_EQ(p->Dat->LastContID, "Cont03");
    EXPECT_EQ(p->Dat->Ver, Useful::AppVersion());
}

TEST_F(PrefsMTest, KilledBeforeAnySaveLosesTheLaunch) {
    launch();
    PrefsM* p = launch();  // no pause, no quit in between
    EXPECT_EQ(p->Dat->LchCnt, 1);
}

TEST_F(PrefsMTest, GoingToTheBackgroundSaves) {
    PrefsM* p = launch();
    p->Dat->Tilt = 0.25f;
    pf::Application::SendPause(true);
    EXPECT_EQ(stored().Tilt, 0.25f);
    p->Dat->Tilt = 0.5f;
    pf::Application::SendPause(false);
    EXPECT_EQ(stored().Tilt, 0.25f) << "coming back writes nothing";
}

// Disabling and enabling the manager again keeps the record of the run: a reload would drop the
// changes not saved yet and count another launch.
TEST_F(PrefsMTest, ReEnablingKeepsUnsavedChanges) {
    PrefsM* p = launch();
    p->Dat->Tilt = 0.75f;
    p->Dat->LastContID = "unsaved";
    // Both switches are used, the component's own and its object's, and the second round covers
    // enabling more than once.
    for (int round = 0; round < 2; ++round) {
        p->SetEnabled(false);
        p->SetEnabled(true);
        p->gameObject()->SetActive(false);
        p->gameObject()->SetActive(true);
    }
    ASSERT_TRUE(p->Dat);
    EXPECT_EQ(p->Dat->Tilt, 0.75f);
    EXPECT_EQ(p->Dat->LastContID, "unsaved");
    EXPECT_EQ(p->Dat->LchCnt, 1);
}

// A hard save (going to the background) checkpoints the log into the main file; a quit saves
// without that. Seen from the files: the log is emptied only by the hard save.
TEST_F(PrefsMTest, OnlyAHardSaveFlushesTheStore) {
    const std::string wal = dir / "store.sqlite3-wal";
    // A missing log counts as empty, because file_size would throw on a path that does not exist.
    const auto logBytes = [&] { return std::filesystem::exists(wal) ? std::filesystem::file_size(wal) : 0; };
    PrefsM* p = launch();
    p->Dat->Tilt = 0.1f;
    p->SaveData(false);
    EXPECT_GT(logBytes(), 0u) << "a soft save leaves its commit in the log";
    p->SaveData(true);
    EXPECT_EQ(logBytes(), 0u) << "a hard save moves everything into the main file";
    // Fills the log again, so that the pause below has something to flush.
    p->Dat->Tilt = 0.2f;
    p->SaveData(false);
    ASSERT_GT(logBytes(), 0u);
    pf::Application::SendPause(true);
    EXPECT_EQ(logBytes(), 0u) << "going to the background saves hard";
    EXPECT_EQ(stored().Tilt, 0.2f);
}

TEST_F(PrefsMTest, UpdateRestartsTheVersionCounter) {
    Useful::SetDeviceQueries({.appVersion = [] { return std::string("1.2.0"); }});
    launch();
    launch()->SaveData(true);  // LchCnt 2 under 1.2.0
    Useful::SetDeviceQueries({.appVersion = [] { return std::string("1.3.0"); }});
    PrefsM* p = launch();
    // The first launch was never saved, so the second one stored a count of 1. This third launch
    // makes it 2, while the counter for 1.3.0 starts at 1.
    EXPECT_EQ(p->Dat->LchCnt, 2);
    EXPECT_EQ(p->Dat->LchCntV, 1);
}

struct Subscriber {
    int calls = 0;
    void OnSave() {
        ++calls;
        // Changes the record during the save, so finding this text in the store proves that
        // subscribers run before the record is written.
        PrefsM::ST()->Dat->LastContID = "set by subscriber " + std::to_string(calls);
    }
};

TEST_F(PrefsMTest, SaveSubscribersRunOnceBeforeTheRecordIsWritten) {
    PrefsM* p = launch();
    Subscriber s;
    PrefsM::AddEvtSaveData(HCallback<>(&s, &Subscriber::OnSave));
    // The same object and method count as the same subscriber, so the second add has no effect and
    // a single removal below is enough.
    PrefsM::AddEvtSaveData(HCallback<>(&s, &Subscriber::OnSave));
    p->SaveData(false);
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(stored().LastContID, "set by subscriber 1");

    PrefsM::RemEvtSaveData(HCallback<>(&s, &Subscriber::OnSave));
    p->SaveData(false);
    EXPECT_EQ(s.calls, 1);
}

TEST_F(PrefsMTest, DestroyingTheManagerDropsSubscribers) {
    PrefsM* p = launch();
    Subscriber s;
    PrefsM::AddEvtSaveData(HCallback<>(&s, &Subscriber::OnSave));
    pf::Object::DestroyImmediate(p->gameObject());
    pf::GameObject* go = pf::GameObject::Create("Again");
    PrefsM* again = go->AddComponent<PrefsM>();
    // Subscribers are added through static calls, not to one instance. Had the list outlived the
    // destroyed manager, this save would still call s.
    again->SaveData(false);
    EXPECT_EQ(s.calls, 0);
}

TEST_F(PrefsMTest, DumpShowsTheStoredRecordWithoutCounting) {
    // Works before any launch, and an empty store gives an empty text.
    EXPECT_EQ(PrefsM::DumpPrefs(), "");
    launch();
    pf::Application::Quit();
    endLaunch();
    const std::string first = PrefsM::DumpPrefs();
    EXPECT_NE(first.find("\"LchCnt\":1,"), std::string::npos) << first;
    EXPECT_EQ(PrefsM::DumpPrefs(), first);
    // The stored count was 1 and both dumps left it there, so this launch makes 2.
    EXPECT_EQ(launch()->Dat->LchCnt, 2);
}

}  // namespace
