// The settings page's store buttons, pressed as a user would: "Other apps" opens the link that
// fits this platform and OS version with the store id filled in, and "Rate this app" opens the
// review page and remembers that this version was rated.
#include "core/ston_base.h"
#include "core/useful.h"
#include "data/app_setting_m.h"
#include "data/localize_m.h"
#include "data/prefs_m.h"
#include "data/store_prompts.h"
#include "platform/device/device_info.h"
#include "platform/device/open_url.h"
#include "platform/native/dialog_plugin.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/storage_test_support.h"
#include "ui/main_ui_scene.h"
#include "ui/ui_button_actions.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets fresh managers, a fixed app id, version and OS string, and a URL opener that only
// records. A press on the built scene's button can then be checked by what lands in `opened`,
// without a browser or the host's network state.
class SettingsLinksTest : public uitest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        pf::DataFolder::SetPath(dir.path());
        StonBase::ResetForTests();
        pf::GameObject* go = pf::GameObject::Create("DontDestroyManager");
        go->AddComponent<PrefsM>();
        settings = go->AddComponent<AppSettingM>();
        go->AddComponent<LocalizeM>();
        pf::GameObject::Create("Root")->AddComponent<ReviewM>();
        // Returns true, so the caller sees a successful open. The lambda captures this fixture,
        // which is why TearDown installs an empty opener before the fixture is destroyed.
        pf::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        pf::DeviceInfo::OverrideReachability(pf::NetReachability::ReachableViaLocalArea);
        Useful::SetDeviceQueries({.appIdentifier = [] { return std::string("org.maker.ggla.slosh"); },
                                  .appVersion = [] { return std::string("1.2.0"); },
                                  .operatingSystem = [] { return std::string("Android OS 13.0 / API-33"); }});
        settings->Dat->CmnURL.URLForErr = "https://err.example/";
        // Each row has its own path, so the opened URL shows which row was picked. With OS 13.0,
        // the ggla row for 14 is too new, and of the remaining 0 and 12 the 12 row wins; the aios
        // row belongs to another platform.
        settings->Dat->URLs = {
            {"ggla", 0.f, "https://rev.example/old", "u", "https://apps.example/old"},
            {"aios", 0.f, "https://rev.example/ios", "u", "https://apps.example/ios"},
            {"ggla", 12.f, "https://rev.example/[STORE_ID]", "u", "https://apps.example/[STORE_ID]"},
            {"ggla", 14.f, "https://rev.example/future", "u", "https://apps.example/future"},
        };
        ui = BuildMainUiScene();
        Frame();
    }
    // The fakes are process-wide, so each is put back for the next test. The shared store is
    // closed before the data folder path is cleared, while `dir` still exists as a member.
    void TearDown() override {
        pf::DialogPlugin::Reset();
        pf::SetUrlOpener({});
        pf::DeviceInfo::Reset();
        Useful::ResetForTests();
        AppSettingM::ResetForTests();
        MenuTest::TearDown();
        StonBase::ResetForTests();
        pf::KeyValueStore::CloseShared();
        pf::DataFolder::SetPath("");
    }
    // Invokes the button's click actions directly, with no pointer event. A failed ASSERT here
    // leaves only this helper, not the test that called it.
    static void Press(pf::GameObject* button) {
        ASSERT_TRUE(button);
        button->GetComponent<UIButtonOnClickAction>()->OnClickActions.Invoke();
    }

    storage_test::TempDir dir;
    AppSettingM* settings = nullptr;
    MainUiScene ui;
    std::vector<std::string> opened;
};

TEST_F(SettingsLinksTest, OtherAppsTakesTheLinkOfThisOsVersionWithTheStoreId) {
    Press(ui.settings.otherAppsBtn);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://apps.example/" + pf::DeviceInfo::appIdentifier())
        << "the highest entry at or below OS 13.0, not the first one listed";
}

TEST_F(SettingsLinksTest, RateOpensTheReviewPageAndMarksThisVersionRated) {
    // Empty beforehand, so the version found later can only come from the press.
    ASSERT_TRUE(PrefsM::ST()->Dat->ReviewVer.empty());
    Press(ui.settings.rateBtn);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://rev.example/" + pf::DeviceInfo::appIdentifier());
    EXPECT_EQ(PrefsM::ST()->Dat->ReviewVer, "1.2.0") << "no review prompt for this version any more";

    // `opened` still holds the URL of the first press, so a count that stays at 1 means the
    // offline press added none.
    pf::DeviceInfo::OverrideReachability(pf::NetReachability::NotReachable);
    Frame();
    Press(ui.settings.rateBtn);
    EXPECT_EQ(opened.size(), 1u) << "offline: nothing opens";
    EXPECT_TRUE(pf::DialogPlugin::Current()) << "the no-network dialog says why";
}

}  // namespace
