// The window's size kept from one run to the next: which changes count as the user's, which size
// a run opens at, and the kept size and the preferences record across runs of the real program
// against one data folder.
#include "app/kept_window_size.h"

#include "platform/storage/key_value_store.h"
#include "render/window_size_watch.h"
#include "support/run_program.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(WindowSizeWatchTest, OnlyTheUsersOwnResizesCount) {
    struct Step {
        enum Kind { Asked, Changed } kind;
        pf::Vec2Int size;
        bool fillsDisplay;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::optional<pf::Vec2Int> kept;
    };
    using S = Step;
    const Case cases[] = {
        {"opened and left alone (the window's own first size event)",
         {{S::Asked, {424, 942}, false}, {S::Changed, {424, 942}, false}},
         std::nullopt},
        {"dragged to a new size",
         {{S::Asked, {424, 942}, false}, {S::Changed, {500, 900}, false}},
         pf::Vec2Int{500, 900}},
        {"the phone turned (the program's resize)",
         {{S::Asked, {424, 942}, false}, {S::Asked, {942, 424}, false}, {S::Changed, {942, 424}, false}},
         std::nullopt},
        {"resized, then turned: the user's size stays",
         {{S::Asked, {424, 942}, false},
          {S::Changed, {500, 900}, false},
          {S::Asked, {900, 500}, false},
          {S::Changed, {900, 500}, false}},
         pf::Vec2Int{500, 900}},
        {"maximised or full screen",
         {{S::Asked, {424, 942}, false}, {S::Changed, {1280, 1024}, true}},
         std::nullopt},
        {"resized, then full screen and back",
         {{S::Asked, {424, 942}, false},
          {S::Changed, {500, 900}, false},
          {S::Changed, {1280, 1024}, true},
          {S::Changed, {500, 900}, false}},
         pf::Vec2Int{500, 900}},
    };
    for (const Case& c : cases) {
        WindowSizeWatch w;
        for (const Step& s : c.steps) {
            if (s.kind == S::Asked)
                w.Asked(s.size);
            else
                w.Changed(s.size, s.fillsDisplay);
        }
        EXPECT_EQ(w.userSize(), c.kept) << c.name;
    }
}

class KeptWindowSizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("slosh_window_size_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Store() const { return (dir / pf::KeyValueStore::kFileName).string(); }
    fs::path dir;
};

TEST_F(KeptWindowSizeTest, WhatIsStoredAndWhichSizeARunOpensAt) {
    {
        pf::KeyValueStore first(Store());
        EXPECT_FALSE(LoadKeptWindowSize(first)) << "nothing kept before the first resize";
        EXPECT_TRUE(KeepWindowSize(first, {500, 900}));
    }
    pf::KeyValueStore second(Store());  // the next run
    EXPECT_EQ(LoadKeptWindowSize(second), (pf::Vec2Int{500, 900}));
    struct Case {
        WindowSizeAsked asked;
        bool usesKept;
    };
    for (const Case& c : {Case{{"", "", false}, true}, Case{{"360x640", "", false}, false},
                          Case{{"", "phone-hd", false}, false}, Case{{"", "", true}, false}}) {
        EXPECT_EQ(KeptWindowSizeForRun(c.asked, second).has_value(), c.usesKept)
            << "--size '" << c.asked.size << "' --device '" << c.asked.device << "' fullscreen "
            << c.asked.fullscreen;
    }
    // A value from elsewhere (a hand edit, a damaged entry) is left alone, not used.
    for (const char* bad : {"", "abc", "0x0", "500x", "50x90", "500x900x1", "-500x900", "99999x900"}) {
        second.Set(WINDOW_SIZE_KEY, bad);
        EXPECT_FALSE(LoadKeptWindowSize(second)) << bad;
    }
    EXPECT_FALSE(KeepWindowSize(second, {0, 0}));
}

// Two runs of the program against one data folder with a kept size stored between them, as a
// window run stores it when the user resized: the second run reads the preferences record as
// the first left it, and, given --size and no window to resize, leaves the kept size alone.
TEST_F(KeptWindowSizeTest, PreferencesRecordStaysReadableBesideIt) {
    const std::string data = (dir / "data").string();
    const auto run = [&](const std::string& args) {
        return RunProgram(std::string(SLOSH_BIN) + " --data-dir '" + data + "' " + args + " 2>/dev/null");
    };
    const auto prefs = [&] {
        const ProgramRun r = run("--dump-prefs");
        return nlohmann::json::parse(r.code == 0 ? r.out : "", nullptr, false);
    };
    ASSERT_EQ(run("--headless --mute --frames 80 --particles 4096 --content Lava --save-content").code, 0);
    const nlohmann::json first = prefs();
    ASSERT_FALSE(first.is_discarded());
    {
        pf::KeyValueStore store(data + "/" + pf::KeyValueStore::kFileName);
        ASSERT_TRUE(KeepWindowSize(store, {500, 900}));
    }
    ASSERT_EQ(run("--headless --mute --frames 5 --particles 4096 --size 360x640").code, 0);
    const nlohmann::json second = prefs();
    ASSERT_FALSE(second.is_discarded());
    EXPECT_EQ(second.value("LastContID", ""), "Lava") << "the record was read, not started afresh";
    EXPECT_EQ(second.value("LchCnt", 0), first.value("LchCnt", 0) + 1);
    pf::KeyValueStore store(data + "/" + pf::KeyValueStore::kFileName);
    EXPECT_EQ(LoadKeptWindowSize(store), (pf::Vec2Int{500, 900}))
        << "a run that resized nothing stores nothing";
}

}  // namespace
