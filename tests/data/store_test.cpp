// Store links and the update and review prompts, on the virtual clock with the real dialogs.
#include <gtest/gtest.h>

#include "core/useful.h"
#include "data/app_setting_m.h"
#include "data/localize_m.h"
#include "data/prefs_m.h"
#include "data/store_prompts.h"
#include "data/store_version.h"
#include "data/url_m.h"
#include "platform/device/device_info.h"
#include "platform/device/open_url.h"
#include "platform/native/dialog_plugin.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/storage_test_support.h"
#include "ui/dialog_m.h"

namespace {

// Checks which store link is chosen, how versions are ordered, and when the update and review
// prompts appear. The first two tests call plain functions. The PromptTest ones build prefs,
// settings and texts in a running engine, add a prompt component to the scene, then read the
// current dialog and press its buttons. Outcomes are read back from the prefs and from a list that
// the link opener fills in place of a browser. Prefs, settings and dialogs are reached through
// shared singletons, so setup and teardown must surround each prompt test.
AppSetting::UrlData entry(const char* os, float ver, const char* review) {
    return {os, ver, review, std::string("upd-") + os, "apps"};
}

TEST(UrlMTest, PicksTheEntryOfThePlatformAndFillsTheStoreId) {
    AppSetting s;
    s.CmnURL.URLForErr = "https://err.example/";
    // Two Android entries for the same OS version: the first listed wins the tie.
    s.URLs = {entry("aios", 0, "ios0/[STORE_ID]"), entry("aios", 13.0f, "ios13/[STORE_ID]/[STORE_ID]"),
              entry("ggla", 0, "android/[STORE_ID]"), entry("ggla", 0, "android-second/[STORE_ID]")};
    // The best entry has the highest OS version not above the device's: 14.2 and 13.0 take the
    // 13.0 entry, while 12.4 falls back to the 0 entry. The placeholder becomes "42" on one
    // platform and the package name on the other, at every place it occurs. A platform without an
    // entry gets URLForErr.
    const struct {
        const char* os;
        float ver;
        UrlTyp type;
        const char* want;
    } cases[] = {
        {"aios", 14.2f, UrlTyp::Review, "ios13/42/42"},
        {"aios", 13.0f, UrlTyp::Review, "ios13/42/42"},
        {"aios", 12.4f, UrlTyp::Review, "ios0/42"},
        {"ggla", 11.0f, UrlTyp::Review, "android/com.quib.app"},
        {"ggla", 11.0f, UrlTyp::Update, "upd-ggla"},
        {"ggla", 11.0f, UrlTyp::OtherApp, "apps"},
        {"other", 1.0f, UrlTyp::Review, "https://err.example/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlM::GetURL(c.type, s, c.os, c.ver, "com.quib.app", "42"), c.want) << c.os << " " << c.ver;
}

TEST(StoreVersionTest, ComparesComponentByComponent) {
    // The parse result is dereferenced unchecked, so only well-formed text may go through this
    // helper. The malformed strings below call Parse directly.
    const auto v = [](const char* t) { return *StoreVersion::Parse(t); };
    // When the shared components are equal, the version with fewer components is the smaller one;
    // a missing component does not count as zero.
    EXPECT_LT(v("1.2"), v("1.2.0"));
    EXPECT_LT(v("1.2.0"), v("1.3.0"));
    // Components compare as numbers and the first difference decides: 9 < 10 settles it and the
    // trailing .9.9 is not consulted. Compared as text, the order would be reversed.
    EXPECT_LT(v("1.9.9.9"), v("1.10"));
    EXPECT_EQ(v("1.02"), v("1.2"));
    // Two to four components of digits are accepted. The last string has the right shape, but its
    // second number does not fit in 32 bits.
    for (const char* bad : {"", "1", "1.", ".1", "1..2", "1.2.3.4.5", "1.-2", "a.b", "1.2 ", "1.99999999999"})
        EXPECT_FALSE(StoreVersion::Parse(bad)) << bad;
}

class PromptTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::DataFolder::SetPath(dir.path());
        pf::Engine::Init();
        StonBase::ResetForTests();
        pf::GameObject* go = pf::GameObject::Create("DontDestroyManager");
        go->AddComponent<PrefsM>();
        settings = go->AddComponent<AppSettingM>();
        go->AddComponent<LocalizeM>();
        // The opener records the link and reports success. It captures the fixture, so TearDown
        // has to replace it before the fixture is destroyed.
        pf::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        pf::DeviceInfo::OverrideReachability(pf::NetReachability::ReachableViaLocalArea);
        // The lambda reads the member at each query, so a test can change the running version
        // midway by assigning to it.
        Useful::SetDeviceQueries({.appVersion = [this] { return running; }});
        prefs()->SkipUpdateVer.clear();
        // With 1.2.0 running, this baseline calls for an update prompt: older than 1.3.0, above
        // the 1.0.0 floor, not ignored and not skipped.
        settings->Dat->Update = {"1.3.0", {}, "1.0.0", true};
        settings->Dat->CmnURL.URLForErr = "https://err.example/";
    }
    // The store is closed while the temporary folder still exists, since dir is only destroyed
    // with the fixture, after this method. The hooks that captured the fixture are dropped here
    // too.
    void TearDown() override {
        pf::DialogPlugin::Reset();
        pf::Engine::Shutdown();
        pf::SetUrlOpener({});
        pf::DeviceInfo::Reset();
        Useful::ResetForTests();
        AppSettingM::ResetForTests();
        StonBase::ResetForTests();
        pf::KeyValueStore::CloseShared();
        pf::DataFolder::SetPath("");
    }
    static AppData* prefs() { return &*PrefsM::ST()->Dat; }
    template <class T>
    T* addToScene() {
        T* t = pf::GameObject::Create("Root")->AddComponent<T>();
        // Start runs in this step, and the update prompt is decided there, so prefs, settings and
        // the running version must be set before the component is added.
        pf::Engine::Step();  // Start
        return t;
    }
    // Compares only the first four bytes of the localized text, so it can tell two messages apart
    // only if they differ there. No dialog, no message or no text for the key gives false.
    static bool showing(const char* msgKey) {
        const pf::DialogView* v = pf::DialogPlugin::Current();
        return v && v->message && LocalizeM::ST()->Get(msgKey) &&
               v->message->rfind(LocalizeM::ST()->Get(msgKey)->substr(0, 4), 0) == 0;
    }

    storage_test::TempDir dir;
    AppSettingM* settings = nullptr;
    std::string running = "1.2.0";
    std::vector<std::string> opened;
};

TEST_F(PromptTest, UpdatePromptShowsOnceAndDecliningSkipsThatVersion) {
    PlzUpdate* p = addToScene<PlzUpdate>();
    ASSERT_TRUE(p->showed());
    const pf::DialogView* v = pf::DialogPlugin::Current();
    ASSERT_TRUE(v);
    EXPECT_NE(v->message->find("1.3.0"), std::string::npos);
    pf::DialogPlugin::Press(false);
    // The version stored is the one offered, not the running 1.2.0, so a later release is not
    // covered by this refusal.
    EXPECT_EQ(prefs()->SkipUpdateVer, "1.3.0");
    EXPECT_TRUE(opened.empty());

    // A later run: skipped until the newest version changes, then asked again; yes opens the store.
    PlzUpdate* again = addToScene<PlzUpdate>();
    EXPECT_FALSE(again->showed());
    settings->Dat->Update.NewestVer = "1.4.0";
    // An OS version of 0 makes the entry match whatever version the test machine reports.
    settings->Dat->URLs = {{Useful::OSID(), 0, "r", "https://store.example/[STORE_ID]", "a"}};
    // The row is a key and a quoted field whose inner quotes are doubled. This component has
    // already started, so the download event has to bring up the prompt.
    settings->onDownloaded("x,\"{\"\"Update\"\":{\"\"NewestVer\"\":\"\"1.4.0\"\"}}\"");
    ASSERT_TRUE(again->showed()) << "new remote data asks again";
    pf::DialogPlugin::Press(true);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("https://store.example/", 0), 0u);
}

// Switching apps while the prompt is up closes it: that is no answer, and must not skip the
// version for good. The next remote data asks again.
TEST_F(PromptTest, APromptTheAppClosesIsNotDeclined) {
    PlzUpdate* p = addToScene<PlzUpdate>();
    ASSERT_TRUE(p->showed());
    DialogM::ST()->CloseAll();
    EXPECT_FALSE(pf::DialogPlugin::Current());
    EXPECT_EQ(prefs()->SkipUpdateVer, "") << "nothing declined";
    EXPECT_TRUE(opened.empty());
    // The same 1.3.0 is delivered again, so a skip recorded by the closing would keep the prompt
    // away here.
    settings->onDownloaded("x,\"{\"\"Update\"\":{\"\"NewestVer\"\":\"\"1.3.0\"\"}}\"");
    ASSERT_TRUE(p->showed()) << "asked again";
    pf::DialogPlugin::Press(false);
    EXPECT_EQ(prefs()->SkipUpdateVer, "1.3.0") << "the user's own no declines";
}

TEST_F(PromptTest, UpdatePromptStaysQuietWhenItShould) {
    // Each row changes the prompting baseline just enough to silence it. A version that does not
    // parse, whether running or newest, also means no prompt.
    const struct {
        const char *name, *running, *newest, *under, *skip;
        std::vector<std::string> ignore;
    } cases[] = {
        {"exempt at the floor", "1.0.0", "1.3.0", "1.0.0", "", {}},
        {"not older", "1.3.0", "1.3.0", "1.0.0", "", {}},
        {"newer than published", "2.0", "1.3.0", "1.0.0", "", {}},
        {"on the ignore list", "1.2.0", "1.3.0", "1.0.0", "", {"1.1.0", "1.2.0"}},
        {"skipped", "1.2.0", "1.3.0", "1.0.0", "1.3.0", {}},
        {"malformed newest", "1.2.0", "1.3.x", "1.0.0", "", {}},
        {"malformed running", "1.2.0-beta", "1.3.0", "1.0.0", "", {}},
        {"not configured", "1.2.0", "0.0.1", "0.0.1", "", {}},
    };
    for (const auto& c : cases) {
        running = c.running;
        settings->Dat->Update = {c.newest, c.ignore, c.under, true};
        // Set for each row, so the 1.3.0 of the "skipped" row cannot silence the rows after it.
        prefs()->SkipUpdateVer = c.skip;
        EXPECT_FALSE(addToScene<PlzUpdate>()->showed()) << c.name;
        EXPECT_FALSE(pf::DialogPlugin::Current()) << c.name;
    }
}

// The span's last day counts: exactly SpanDays days after the last prompt, it asks.
TEST_F(PromptTest, ReviewPromptOnTheDayTheSpanEnds) {
    // The numbers are launches, events and days. One launch and one event are met at once, which
    // leaves the day span to decide.
    settings->Dat->Review = {1, 1, 7};
    prefs()->LchCntV = 1;
    // Differs from the running 1.2.0, so the limit of one prompt per version does not interfere.
    prefs()->ReviewVer = "1.1.0";
    prefs()->ReviewDate = UtcNow() - std::chrono::hours(24 * 7);
    addToScene<ReviewM>()->EventOccur();
    EXPECT_TRUE(showing("Dlog.Review.Msg"));
}

TEST_F(PromptTest, ReviewPromptAfterEnoughLaunchesEventsAndDays) {
    settings->Dat->Review = {3, 2, 7};
    prefs()->LchCntV = 3;
    ReviewM* r = addToScene<ReviewM>();
    r->EventOccur();
    EXPECT_FALSE(pf::DialogPlugin::Current()) << "one event is not enough";
    r->EventOccur();
    ASSERT_TRUE(showing("Dlog.Review.Msg")) << "the first prompt ever passes the day test";
    // The version is recorded when the dialog appears, before any button is pressed.
    EXPECT_EQ(prefs()->ReviewVer, running);
    pf::DialogPlugin::Press(true);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://err.example/") << "no entry for this platform: the error link";
    r->EventOccur();
    EXPECT_FALSE(pf::DialogPlugin::Current()) << "never twice in one version";

    // A new version, but the last prompt was yesterday.
    running = "1.2.1";
    prefs()->ReviewDate = UtcNow() - std::chrono::hours(24);
    r->EventOccur();
    EXPECT_FALSE(pf::DialogPlugin::Current());
    // Eight days exceed the span of seven and 1.2.1 has not been prompted yet, so the network is
    // the condition under test.
    prefs()->ReviewDate = UtcNow() - std::chrono::hours(24 * 8);
    pf::DeviceInfo::OverrideReachability(pf::NetReachability::NotReachable);
    pf::Engine::Step();
    r->EventOccur();
    EXPECT_FALSE(pf::DialogPlugin::Current()) << "no network, no prompt";
    // Rating from the menu without a network says so.
    r->RateBtnPressed();
    EXPECT_TRUE(showing("Dlog.NoNet.Msg"));
    // The single link is the one from the earlier yes; pressing the button offline opened nothing.
    EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
