// Remote settings and texts against the real sheet server on loopback (port 0), with the engine
// on a virtual clock. The server also answers badly on purpose: errors, silence, a huge body,
// garbage and broken documents must change nothing and lose nothing.
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "core/useful.h"
#include "data/app_setting_m.h"
#include "data/downloader.h"
#include "data/enc_str.h"
#include "data/localize_m.h"
#include "data/prefs_m.h"
#include "platform/device/device_info.h"
#include "platform/net/http.h"
#include "platform/scene/application.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/resources.h"
#include "platform/storage/storage_test_support.h"
#include "tools/sheet_server/sheet_server.h"

namespace {

// Used both as the sheet id in the request and as the folder name under tabs, so the two must
// match.
constexpr char kSheet[] = "testsheet";
// The built-in table under every download. Tests that find "Bye" or Japanese after a download
// without them rely on it.
constexpr char kBuiltIn[] = "Key,English,Japanese\nHello,Hello,こんにちは\nBye,Bye,さようなら\n";

// A settings export: a label cell, then the document in one quoted cell (quotes doubled).
std::string settingsCsv(const std::string& json) {
    // Doubling the quotes keeps the JSON in one CSV cell: {"a":1} becomes "{""a"":1}".
    std::string cell;
    for (const char c : json) cell += c == '"' ? std::string("\"\"") : std::string(1, c);
    return "AppSetting,\"" + cell + "\",note\r\n";
}

// How the server answers every export request.
enum class Mode { Files, NotFound, ServerError, Silent, Huge, Garbage };

// Runs the settings and text managers against a local server. A test writes tabs, calls launch and
// settle, and checks what the managers hold and what the store keeps. A second launch acts as a
// restart of the app, since the data folder stays the same for the whole test.
class RemoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::DataFolder::SetPath(data.path());
        // The folder must exist before writeTab, because opening a file stream does not create
        // directories.
        std::filesystem::create_directories(tabs.path() + std::string("/") + kSheet);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the resources are read.
        std::ofstream(assets / "Localization.csv") << kBuiltIn;
        pf::Resources::SetRoots({assets.path()});
        // Language and reachability are fixed here, so the results do not depend on the machine
        // running the test.
        pf::DeviceInfo::OverrideLanguage("English");
        pf::DeviceInfo::OverrideReachability(pf::NetReachability::ReachableViaLocalArea);
        startServer();
        // The server picks its port when it starts, so its address can be asked for only after
        // startServer.
        Downloader::SetSheetHost(server.url());
        Downloader::SetSheetId(kSheet);
    }
    void TearDown() override {
        endLaunch();
        // Set before the stop: a handler in Silent mode loops until it sees this flag, and a
        // server cannot finish its worker threads while one of them loops.
        release = true;
        server.Stop();
        // These settings are static and outlive the fixture; left alone, they would carry over
        // into the next test.
        Downloader::ResetForTests();
        LocalizeM::ResetForTests();
        AppSettingM::ResetForTests();
        pf::DeviceInfo::Reset();
        pf::Resources::SetRoots(pf::Resources::DefaultRoots());
        Useful::ResetForTests();
        pf::DataFolder::SetPath("");
    }

    void startServer() {
        // This handler sees every request before the files are served. Unhandled passes the
        // request on to the normal file answer, while Handled ends it with what was put in res. It
        // runs on the server's threads, so what it shares with the test is either atomic or under
        // logMutex.
        server.server().set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            {
                // The lock has its own block, so it is released before a Silent answer starts to
                // wait; otherwise requestCount would block with it.
                std::lock_guard lock(logMutex);
                // An entry reads path, "?", gid, "&", cache buster. The spacing test takes it
                // apart again at these marks.
                requests.push_back(req.path + "?" + req.get_param_value("gid") + "&" +
                                   req.get_param_value("avoidcacheidh"));
            }
            switch (mode.load()) {
                case Mode::Files:
                    return httplib::Server::HandlerResponse::Unhandled;
                case Mode::NotFound:
                    res.status = 404;
                    break;
                case Mode::ServerError:
                    res.status = 500;
                    // The body is a complete settings document, so a client that overlooked the
                    // status would show up with version 9.9.9.
                    res.set_content(settingsCsv(R"({"Update":{"NewestVer":"9.9.9"}})"), "text/csv");
                    break;
                case Mode::Silent:
                    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    break;
                case Mode::Huge:
                    // 50 MiB of valid CSV, streamed.
                    res.set_content_provider(size_t(50) << 20, "text/csv",
                                             [](size_t offset, size_t length, httplib::DataSink& sink) {
                                                 // Built once and shared by all calls of the
                                                 // provider, so the stream costs the server 64 KiB
                                                 // and not 50 MiB.
                                                 static const std::string chunk = [] {
                                                     std::string s;
                                                     while (s.size() < 65536) s += "Key,English\r\n";
                                                     // A line has 13 bytes, so 65536 bytes hold 5041
                                                     // whole lines and the three bytes "Key" of the next.
                                                     return s.substr(0, 65536);
                                                 }();
                                                 (void)offset;
                                                 // The smaller of the two lengths keeps the stream
                                                 // from running past the announced size. The result
                                                 // of the write is passed on, so a client that has
                                                 // gone away ends the stream.
                                                 return sink.write(chunk.data(),
                                                                   std::min(length, chunk.size()));
                                             });
                    break;
                case Mode::Garbage: {
                    std::string g;
                    // Repeatable garbage: 7919 is odd, so each run of 256 steps yields every byte
                    // value once, zero bytes and invalid UTF-8 included.
                    for (int i = 0; i < 4096; ++i) g += static_cast<char>((i * 7919) & 0xff);
                    res.set_content(g, "application/octet-stream");
                    break;
                }
            }
            return httplib::Server::HandlerResponse::Handled;
        });
        // A fatal failure here leaves only this helper. SetUp goes on, but GoogleTest then skips
        // the body of the test.
        ASSERT_TRUE(server.Start(tabs.path()));
    }

    // Replaces the tab that the server hands out for this gid; the tests use "1" for settings and
    // "0" for texts. Binary mode keeps the line ends exactly as given.
    void writeTab(const std::string& gid, const std::string& text) {
        std::ofstream(tabs.path() + "/" + kSheet + "/" + gid + ".csv", std::ios::binary) << text;
    }
    int requestCount() {
        // The server's threads append to the list while the test counts.
        std::lock_guard lock(logMutex);
        return static_cast<int>(requests.size());
    }

    // One launch: the engine, the persistent managers in start-up order.
    void launch() {
        // Makes launch usable as a restart: the earlier run is shut down first, and then all is
        // built anew over the same data folder.
        endLaunch();
        clock = std::make_shared<pf::VirtualClock>();
        pf::Engine::Init({.clock = clock});
        // The singletons of the last run must be forgotten, because their components went away
        // with its engine.
        StonBase::ResetForTests();
        PrefsM::ResetForTests();
        pf::GameObject* go = pf::GameObject::Create("DontDestroyManager");
        pf::GameObject::DontDestroyOnLoad(go);
        go->AddComponent<PrefsM>();
        settings = go->AddComponent<AppSettingM>();
        texts = go->AddComponent<LocalizeM>();
        // The counters start at zero on each launch and are hooked up before the first frame runs,
        // so they count what this launch's downloads raise.
        newData = textsChanged = 0;
        AppSettingM::AddEventNewDataLoaded([this] { ++newData; });
        LocalizeM::AddEvtLocalizeChanged([this] { ++textsChanged; });
    }
    void endLaunch() {
        // The first launch of a test and a TearDown without any launch come here with no engine to
        // shut down.
        if (pf::Engine::IsInitialized()) pf::Engine::Shutdown();
        pf::Http::Shutdown();
        // Closing the shared store makes the next launch open it again from the data folder, as a
        // new process would.
        pf::KeyValueStore::CloseShared();
    }

    // Steps frames until every download has answered (a bound in real time keeps a broken build
    // from hanging; the waits here are loopback round trips).
    void settle() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The step comes before the check, because the requests may be started only by a frame;
        // checking first could end the loop before anything was sent.
        do {
            pf::Engine::Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (pf::Http::InFlight() > 0 && std::chrono::steady_clock::now() < giveUp);
        // The loop can end just as the last answer arrives, so two more frames give whatever waits
        // for it a chance to run.
        pf::Engine::Step();
        pf::Engine::Step();
    }
    // Both managers try again (as a return to the foreground after the spacing).
    void downloadAgain() {
        // One second past the spacing of 180, so neither manager skips the download.
        clock->Advance(181);
        pf::Engine::Step();
        settings->downloadData();
        texts->downloadCSV(false);
    }

    static std::string storedBackup() {
        // The backup is encrypted in the store; tests that search or compare its content need the
        // plain JSON.
        return EncStr::DecData(pf::KeyValueStore::Shared().Get(AppSettingM::BACKUP_NAME()),
                               AppSettingM::ENC_HEAD_BKUP);
    }
    std::string textsJson() const {
        std::string out;
        // The languages stay in table order, so a changed order shows up in a comparison.
        for (const LocalizeLang& l : texts->Table().langs) {
            out += l.name + ":";
            std::map<std::string, std::string> sorted;
            // Sorting by key makes equal tables give equal strings, whatever order the texts are
            // kept in. A stored none is spelled out, so that it differs from an empty text. One
            // language reads like "English:Bye=Bye;Hello=Hi;".
            for (const auto& [k, v] : l.texts) sorted[k] = v.value_or("<none>");
            for (const auto& [k, v] : sorted) out += k + "=" + v + ";";
        }
        return out;
    }

    // Declared before the server and so destroyed after it: the folder it serves from exists as
    // long as it does.
    storage_test::TempDir data, tabs, assets;
    SheetServer server;
    // Written by the test and read by the server's threads, as is release.
    std::atomic<Mode> mode{Mode::Files};
    std::atomic<bool> release{false};
    std::mutex logMutex;
    std::vector<std::string> requests;
    std::shared_ptr<pf::VirtualClock> clock;
    // Both point to components of the current launch. They are valid until endLaunch, and launch
    // sets them again.
    AppSettingM* settings = nullptr;
    LocalizeM* texts = nullptr;
    int newData = 0, textsChanged = 0;
};

TEST_F(RemoteTest, AChangedSheetRewritesTheBackupAndCallsSubscribersOnce) {
    // The download names a single link; all the rest of the record has to come from what was there
    // before.
    writeTab("1", settingsCsv(R"({"CmnURL":{"URLForErr":"https://one.example/"}})"));
    writeTab("0", "Key,English,Japanese\r\nHello,Hi there,やあ\r\n");
    launch();
    settle();
    EXPECT_EQ(settings->Dat->CmnURL.URLForErr, "https://one.example/");
    EXPECT_EQ(settings->Dat->CmnURL.Twitter, "-") << "keys the download lacks keep their values";
    EXPECT_EQ(newData, 1);
    const std::string backup = storedBackup();
    EXPECT_NE(backup.find("https://one.example/"), std::string::npos);
    // Comparing with the complete record shows that the backup holds the merge and not just the
    // downloaded part.
    EXPECT_EQ(backup, Useful::ToJson(*settings->Dat)) << "the backup is the whole merged record";
    EXPECT_EQ(texts->Get("Hello"), "Hi there");
    EXPECT_EQ(texts->Get("Bye"), "Bye") << "built-in keys the download lacks stay";

    // The same sheet again: the merged record equals the backup, nothing is written or raised.
    const std::string storedValue = pf::KeyValueStore::Shared().Get(AppSettingM::BACKUP_NAME());
    // Compared with a remembered count, because the number of changes raised by a first launch is
    // not the point here.
    const int changedBefore = textsChanged;
    downloadAgain();
    settle();
    EXPECT_EQ(newData, 1);
    // The encrypted value is compared as stored, so any rewrite that changes it is noticed, not
    // just a change of content.
    EXPECT_EQ(pf::KeyValueStore::Shared().Get(AppSettingM::BACKUP_NAME()), storedValue);
    EXPECT_EQ(textsChanged, changedBefore) << "an unchanged table is not read again";

    // One link changes: rewritten once more, encrypted afresh.
    writeTab("1", settingsCsv(R"({"CmnURL":{"URLForErr":"https://two.example/"}})"));
    downloadAgain();
    settle();
    EXPECT_EQ(newData, 2);
    EXPECT_NE(pf::KeyValueStore::Shared().Get(AppSettingM::BACKUP_NAME()), storedValue);
    EXPECT_NE(storedBackup().find("https://two.example/"), std::string::npos);
}

TEST_F(RemoteTest, StartingOfflineUsesTheBackupAndTheStoredTable) {
    writeTab("1", settingsCsv(R"({"Review":{"SpanDays":7}})"));
    writeTab("0", "Key,English,Korean\nHello,Howdy,안녕\n");
    launch();
    settle();
    ASSERT_EQ(settings->Dat->Review.SpanDays, 7);

    // The address stays set, so the next launch does try to download and has no server to answer
    // it.
    server.Stop();
    launch();
    settle();
    EXPECT_EQ(settings->Dat->Review.SpanDays, 7);
    // launch has reset the counter, so zero means that reading the backup does not count as new
    // data.
    EXPECT_EQ(newData, 0);
    EXPECT_EQ(texts->Get("Hello"), "Howdy");
    EXPECT_TRUE(texts->Table().Has("Korean"));
    EXPECT_TRUE(texts->Table().Has("Japanese")) << "the built-in table is still there";

    // No host at all: quiet, nothing requested.
    Downloader::SetSheetHost("");
    launch();
    settle();
    EXPECT_EQ(settings->Dat->Review.SpanDays, 7);
    EXPECT_EQ(texts->Get("Hello"), "Howdy");
}

TEST_F(RemoteTest, HostileAnswersChangeNothingAndLoseNothing) {
    writeTab("1", settingsCsv(R"({"Update":{"NewestVer":"1.5.0"}})"));
    writeTab("0", "Key,English,Japanese\nHello,Hi,やあ\n");
    // The short total time lets the case of the silent server end after 400 ms, far below the 20
    // seconds that settle allows.
    Downloader::SetHttpOptions({.connectTimeoutMs = 2000, .totalTimeoutMs = 400});
    launch();
    settle();
    ASSERT_EQ(settings->Dat->Update.NewestVer, "1.5.0");
    // What is in memory and what is stored are remembered separately, since a bad answer could
    // damage either one alone.
    const std::string settingsBefore = Useful::ToJson(*settings->Dat);
    const std::string backupBefore = pf::KeyValueStore::Shared().Get(AppSettingM::BACKUP_NAME());
    const std::string tableBefore = textsJson();
    const std::string storedTableBefore = pf::KeyValueStore::Shared().Get(LocalizeM::PKEY_NAME);
    const int newDataBefore = newData;

    std::string deep;
    // 100,000 open brackets would exhaust the stack of a parser that recurses without a depth
    // limit.
    for (int i = 0; i < 100000; ++i) deep += "[";
    const struct {
        const char* name;
        Mode mode;
        // Written only in Files mode; the other modes answer without reading a tab, so those cases
        // leave them empty.
        std::string settingsTab, textsTab;
    } cases[] = {
        {"404", Mode::NotFound, {}, {}},
        {"500 with a body", Mode::ServerError, {}, {}},
        {"never answers", Mode::Silent, {}, {}},
        {"50 MiB", Mode::Huge, {}, {}},
        {"binary garbage", Mode::Garbage, {}, {}},
        {"JSON cut in half", Mode::Files, settingsCsv(R"({"Update":{"NewestVer":"6.6)"),
         "Key,English,Japanese\nHello,\"cut"},
        {"deeply nested", Mode::Files, settingsCsv("{\"Update\":" + deep + "}"), {}},
        {"unbalanced quotes", Mode::Files, "AppSetting,\"{\"\"Update\"\":{\"\"NewestVer\"\":\"\"7\"\"}\n",
         "Key,English,Japanese\nHello,\"Hi,やあ\nBye,b\n"},
        {"not a document", Mode::Files, "just,some,cells\n", "Key,Japanese\nHello,やあ\n"},
    };
    for (const auto& c : cases) {
        mode = c.mode;
        // The case before has set the flag, and a Silent answer would return at once if it were
        // not cleared.
        release = false;
        if (c.mode == Mode::Files) {
            writeTab("1", c.settingsTab);
            writeTab("0", c.textsTab);
        }
        downloadAgain();
        settle();
        // Frees a handler that is still waiting, so that it does not hold a server thread through
        // the next cases.
        release = true;
        EXPECT_EQ(Useful::ToJson(*settings->Dat), settingsBefore) << c.name;
        EXPECT_EQ(pf::KeyValueStore::Shared().Get(AppSettingM::BACKUP_NAME()), backupBefore) << c.name;
        EXPECT_EQ(newData, newDataBefore) << c.name;
        EXPECT_EQ(textsJson(), tableBefore) << c.name;
        // A broken table that was stored but not used would do its harm only at the next start, so
        // the stored text is compared too.
        EXPECT_EQ(pf::KeyValueStore::Shared().Get(LocalizeM::PKEY_NAME), storedTableBefore) << c.name;
        EXPECT_EQ(texts->Lang(), "English") << c.name;
    }
}

// An absurd download is used and kept only within sane ranges, so the next start (offline too)
// reads sane values back from the backup.
TEST_F(RemoteTest, AbsurdSettingsAreClampedBeforeTheyAreUsedOrKept) {
    // Every value here is either far outside its limits or, for the version, refused.
    writeTab("1", settingsCsv(R"({"Loading":{"QualityCheckSkipTime":1e30,"WorkTime":1e30},)"
                              R"("Review":{"LchCntVer":-2147483648,"SpanDays":2147483647},)"
                              R"("Update":{"NewestVer":"999999999.0"}})"));
    launch();
    settle();
    // Applied twice: to the record in use after the download, and to the one read back after an
    // offline start.
    const auto sane = [&](const AppSetting& s) {
        return s.Loading.QualityCheckSkipTime == 60.f && s.Loading.WorkTime == 10.f &&
               s.Review.LchCntVer == -1 && s.Review.SpanDays == 3650 && s.Update.NewestVer != "999999999.0";
    };
    EXPECT_TRUE(sane(*settings->Dat)) << Useful::ToJson(*settings->Dat);
    const std::string backup = storedBackup();
    // Looks at the stored text itself: clamping only while reading would pass the check above and
    // still leave the absurd numbers in the backup.
    EXPECT_EQ(backup.find("1e+30"), std::string::npos) << backup;
    EXPECT_EQ(backup.find("2147483647"), std::string::npos) << backup;
    EXPECT_EQ(backup.find("999999999"), std::string::npos) << backup;

    // Without the server, the values of the next launch must come from what was kept on disk.
    server.Stop();
    launch();
    settle();
    EXPECT_TRUE(sane(*settings->Dat)) << Useful::ToJson(*settings->Dat);
}

TEST_F(RemoteTest, OddTablesMergeSafely) {
    // Missing columns, extra columns, empty keys and bad placeholders read, and show safely.
    writeTab("0",
             "Key,English,Japanese\r\n"
             "Short,Only English\r\n"
             "Wide,w,ワ,extra,cells\r\n"
             ",no key,キーなし\r\n"
             "Dlog.PlzUpdate.Msg,\"Version {0}, {1} or {9}; {x} {\",バージョン{0}{{}}\r\n");
    launch();
    settle();
    EXPECT_EQ(texts->Get("Short"), "Only English");
    // One argument is given, so only {0} is filled; {1}, {9}, {x} and the open brace stay as
    // written.
    EXPECT_EQ(texts->Fmat("Dlog.PlzUpdate.Msg", {"1.3.0"}), "Version 1.3.0, {1} or {9}; {x} {");
    // The same rows are then read in Japanese, where "Short" has no cell and falls back to
    // English.
    texts->setLang("Japanese");
    EXPECT_EQ(texts->Get("Short"), "Only English");
    EXPECT_EQ(texts->Get("Wide"), "ワ");
    // "{0}" is filled and "{{}}" shrinks to "{}".
    EXPECT_EQ(texts->Fmat("Dlog.PlzUpdate.Msg", {"1.3.0"}), "バージョン1.3.0{}");
    // The cells beyond the header have not added a language.
    EXPECT_EQ(texts->Table().langs.size(), 2u);
}

TEST_F(RemoteTest, DownloadsAreSpacedBy180SecondsOfRealTime) {
    writeTab("1", settingsCsv("{}"));
    writeTab("0", kBuiltIn);
    launch();
    settle();
    ASSERT_EQ(requestCount(), 2) << "one per tab at start-up";
    // Back to the foreground 60 s later: both managers skip.
    clock->Advance(60);
    // Pause on and off again is one trip to the background and back.
    pf::Application::SendPause(true);
    pf::Application::SendPause(false);
    settle();
    EXPECT_EQ(requestCount(), 2);
    clock->Advance(121);
    pf::Application::SendPause(true);
    pf::Application::SendPause(false);
    settle();
    // Two tabs at start-up and two more now.
    EXPECT_EQ(requestCount(), 4);
    // The mutex is not recursive, so requestCount must not be called from here on.
    std::lock_guard lock(logMutex);
    for (const std::string& r : requests) {
        // rfind from position 0 tests whether the entry starts with this path.
        EXPECT_EQ(r.rfind(std::string("/spreadsheets/d/") + kSheet + "/export?", 0), 0u) << r;
        // The first "&" in an entry is the one written by the request log, so the cache buster
        // follows it.
        const std::string buster = r.substr(r.find('&') + 1);
        EXPECT_EQ(buster.size(), 5u) << r;
        for (const char ch : buster)
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(ch)) ||
                        std::isdigit(static_cast<unsigned char>(ch)))
                << r;
    }
}

TEST_F(RemoteTest, LanguageFollowsTheTableAndTheDevice) {
    // Set before the launch, since the language is picked at start-up.
    pf::DeviceInfo::OverrideLanguage("Korean");
    writeTab("0", "Key,English,Japanese\nHello,Hello,やあ\n");
    launch();
    settle();
    EXPECT_EQ(texts->Lang(), "English") << "no Korean column yet";
    const int changes = textsChanged;
    // A table that adds Korean switches a Korean device to it, once.
    writeTab("0", "Key,English,Korean\nHello,Hello,안녕\n");
    downloadAgain();
    settle();
    EXPECT_EQ(texts->Lang(), "Korean");
    EXPECT_EQ(texts->Get("Hello"), "안녕");
    EXPECT_EQ(textsChanged, changes + 1);
    // The switch is kept in the preferences too, not just in the running manager.
    EXPECT_EQ(PrefsM::ST()->Dat->Lang, "Korean");
    // The user then picks English: later downloads keep the choice (only a system language the
    // table did not have before switches to it).
    texts->setLang("English");
    writeTab("0", "Key,English,Korean\nHello,Hi,안녕하세요\n");
    downloadAgain();
    settle();
    EXPECT_EQ(texts->Get("Hello"), "Hi") << "the new table was taken";
    EXPECT_EQ(texts->Lang(), "English") << "the user's language stays";
    EXPECT_EQ(PrefsM::ST()->Dat->Lang, "English");
    // Withdrawing the current language falls back to the system language, else English.
    writeTab("0", "Key,English,Korean\npublic,TRUE,FALSE\n");
    downloadAgain();
    settle();
    // FALSE in the "public" row removes a language even though an earlier table had brought it.
    EXPECT_FALSE(texts->Table().Has("Korean"));
    EXPECT_EQ(texts->Lang(), "English");
}

TEST_F(RemoteTest, StartUpPicksTheLanguage) {
    const struct {
        const char *sys, *pref, *runLang, *want, *wantPref;
    } cases[] = {
        {"Japanese", "", "", "Japanese", "Japanese"},
        {"Japanese", "French", "", "Japanese", "Japanese"},  // no French: the system language
        {"French", "French", "", "English", "French"},       // neither: English (the choice is kept)
        {"English", "Japanese", "", "Japanese", "Japanese"},
        {"English", "", "Japanese", "Japanese", ""},  // --lang is not stored
    };
    // Without a host only the built-in table counts, so English and Japanese are the languages to
    // choose from, and French is not among them.
    Downloader::SetSheetHost("");
    for (const auto& c : cases) {
        pf::DeviceInfo::OverrideLanguage(c.sys);
        // Has to be set before the launch that should use it.
        LocalizeM::SetRunLang(c.runLang);
        // The preference is stored the way the app stores it.
        launch();
        // Overwrites whatever the first launch chose; the second launch then reads this value back
        // from the store.
        PrefsM::ST()->Dat->Lang = c.pref;
        PrefsM::ST()->SaveData(true);
        launch();
        EXPECT_EQ(texts->Lang(), c.want) << c.sys << "/" << c.pref;
        EXPECT_EQ(PrefsM::ST()->Dat->Lang, c.wantPref) << c.sys << "/" << c.pref;
        // Cleared again, or it would decide the language in later cases and tests.
        LocalizeM::SetRunLang("");
    }
    // The last case leaves Japanese, so the walk through the two languages starts from English
    // explicitly.
    texts->setLang("English");
    texts->ChageLang(false);
    EXPECT_EQ(texts->Lang(), "Japanese") << "down from the first wraps to the last";
    texts->ChageLang(true);
    EXPECT_EQ(texts->Lang(), "English") << "up from the last wraps to the first";
}

// The cache buster joins a query that is there with "&" and starts one with "?": a second "?"
// would fold the buster into the last parameter's value (gid=0?avoid… asks for no tab at all).
TEST(DownloaderTest, TheCacheBusterJoinsTheQueryWithTheRightMark) {
    const struct {
        const char *url, *want;
    } cases[] = {
        {"http://h/spreadsheets/d/s/export?format=csv&gid=0",
         "http://h/spreadsheets/d/s/export?format=csv&gid=0&avoidcacheidh="},
        {"http://h/plain", "http://h/plain?avoidcacheidh="},
    };
    for (const auto& c : cases) {
        const std::string got = Downloader::WithCacheBuster(c.url);
        // Fatal, because the next line cuts off a prefix of this length and needs the text to be
        // at least that long.
        ASSERT_EQ(got.rfind(c.want, 0), 0u) << got;
        const std::string buster = got.substr(std::string(c.want).size());
        ASSERT_EQ(buster.size(), 5u) << got;
        for (const char ch : buster)
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(ch)) ||
                        std::isdigit(static_cast<unsigned char>(ch)))
                << got;
    }
}

TEST(HttpTest, RedirectsAreLimitedAndQuitDropsARequestInFlight) {
    httplib::Server srv;
    std::atomic<bool> release{false};
    // /r/n redirects to /r/(n-1) until 0 answers, so n is the number of redirects on the way:
    // three are followed, four are too many.
    srv.Get(R"(/r/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const int n = std::stoi(req.matches[1]);
        if (n == 0)
            res.set_content("arrived", "text/plain");
        else
            res.set_redirect("/r/" + std::to_string(n - 1));
    });
    // A redirect out of HTTP must not be followed, however short the chain is.
    srv.Get("/to-file",
            [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    srv.Get("/hang", [&](const httplib::Request&, httplib::Response&) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    // Binding comes before the thread starts, so the port is known here while the blocking listen
    // call runs over there.
    const int port = srv.bind_to_any_port("127.0.0.1");
    std::thread t([&] { srv.listen_after_bind(); });
    while (!srv.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    const struct {
        std::string path;
        bool ok;
    } cases[] = {{"/r/3", true}, {"/r/4", false}, {"/to-file", false}};
    for (const auto& c : cases) {
        auto call = pf::Http::Get(base + c.path);
        // No engine runs in this test, so the answers are pumped by hand; the count bounds the
        // wait.
        for (int i = 0; i < 20000 && !call->done(); ++i) {
            pf::Http::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(call->done()) << c.path;
        const pf::HttpResponse& r = call->response();
        // Success means the final page with its body, so a redirect answer returned as it stands
        // does not count as arrived.
        EXPECT_EQ(r.ok && r.code == 200 && r.body == "arrived", c.ok)
            << c.path << ": " << r.code << " " << r.error;
    }
    // The same limit for an address given directly and not through a redirect.
    auto notHttp = pf::Http::Get("file:///etc/passwd");
    for (int i = 0; i < 2000 && !notHttp->done(); ++i) {
        pf::Http::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(notHttp->done());
    EXPECT_FALSE(notHttp->response().ok);

    bool called = false;
    auto hanging = pf::Http::Get(base + "/hang", {}, [&](const pf::HttpResponse&) { called = true; });
    // Gives the request time to reach the handler, so that the shutdown meets it in flight.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pf::Http::Shutdown();  // must return with the server still silent
    // Pumped once more after the shutdown, to show that the dropped request does not call back
    // late.
    pf::Http::Pump();
    EXPECT_FALSE(called);
    EXPECT_EQ(pf::Http::InFlight(), 0);
    // The handler must leave its loop before the server is stopped and its thread joined.
    release = true;
    srv.stop();
    t.join();
}

}  // namespace

namespace {

// A throw-away self-signed certificate for 127.0.0.1, written as PEM files.
bool writeSelfSigned(const std::string& certPath, const std::string& keyPath) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) return false;
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    // Valid from now for one hour, so an expired date is not what the client objects to.
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    // The first -1 takes the length from the string, the second appends the entry at the end of
    // the name.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // The issuer is the certificate's own subject, and its own key signs it below: that makes it
    // self-signed.
    X509_set_issuer_name(cert, name);
    // Comes after all fields are set, because the signature covers them. The call returns the
    // signature's size, or 0 on failure.
    const bool signedOk = X509_sign(cert, key, EVP_sha256()) > 0;
    FILE* c = std::fopen(certPath.c_str(), "wb");
    FILE* k = std::fopen(keyPath.c_str(), "wb");
    // The chain stops at the first failure, so no PEM is written to a file that did not open. The
    // key is stored without a password, which lets the server load it unattended.
    const bool written = c && k && PEM_write_X509(c, cert) &&
                         PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c) std::fclose(c);
    if (k) std::fclose(k);
    X509_free(cert);
    EVP_PKEY_free(key);
    return signedOk && written;
}

TEST(HttpTest, AnUntrustedCertificateIsAFailure) {
    storage_test::TempDir dir;
    ASSERT_TRUE(writeSelfSigned(dir / "cert.pem", dir / "key.pem"));
    httplib::SSLServer srv((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
    // Invalid means that the certificate or the key could not be loaded; without this check a
    // broken server could pass for a refused one.
    ASSERT_TRUE(srv.is_valid());
    srv.Get("/",
            [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    const int port = srv.bind_to_any_port("127.0.0.1");
    std::thread t([&] { srv.listen_after_bind(); });
    while (!srv.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // The server runs and would answer, so a failure has to come from the client's check of the
    // certificate.
    auto call = pf::Http::Get("https://127.0.0.1:" + std::to_string(port) + "/");
    for (int i = 0; i < 20000 && !call->done(); ++i) {
        pf::Http::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(call->done());
    EXPECT_FALSE(call->response().ok);
    // The page's text must not reach the caller along with the error.
    EXPECT_TRUE(call->response().body.empty());
    // The message has to name the certificate, which tells this failure from a refused connection
    // or a timeout.
    EXPECT_NE(call->response().error.find("certificate"), std::string::npos) << call->response().error;
    srv.stop();
    t.join();
    pf::Http::Shutdown();
}

}  // namespace
