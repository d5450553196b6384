/*
 * Checks loading and saving of the preferences record directly against a key-value store, with no
 * engine or component. Load counts a launch in the record it returns and falls back to defaults
 * when the entry is unreadable; Save stamps version and date and writes encrypted text. Because
 * the count reaches the store only through Save, a test needs a Load, a Save and another Load to
 * see it advance.
 */
#include "data/prefs_storage.h"

#include <gtest/gtest.h>

#include <limits>

#include "data/enc_str.h"
#include "platform/storage/storage_test_support.h"

namespace {

using namespace std::chrono;
using storage_test::TempDir;

// Whole seconds, because the date is stored as text such as 2024-03-05T07:00:00 and must compare
// equal after reading.
const DateTime kNow = sys_days{2024y / March / 5} + 7h;

class PrefsStorageTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string file = dir / "store.sqlite3";
};

TEST_F(PrefsStorageTest, FirstLaunchThenSecondLaunch) {
    {
        // The inner scope closes this store before the file is opened again, so the second Load
        // works from what was written to disk.
        pf::KeyValueStore kv(file);
        AppData d = PrefsStorage::Load(kv, "1.3.0");
        EXPECT_EQ(d.LchCnt, 1);
        EXPECT_EQ(d.LchCntV, 1);
        EXPECT_EQ(d.Ver, "") << "stamped by the first save";
        d.Tilt = 0.5f;
        ASSERT_TRUE(PrefsStorage::Save(kv, d, true, kNow, "1.3.0"));
    }
    pf::KeyValueStore kv(file);
    const AppData d = PrefsStorage::Load(kv, "1.3.0");
    EXPECT_EQ(d.LchCnt, 2);
    EXPECT_EQ(d.LchCntV, 2);
    EXPECT_EQ(d.Ver, "1.3.0");
    EXPECT_EQ(d.Tilt, 0.5f);
    EXPECT_EQ(d.Date, kNow);
}

// A count at the top of its range stays there: wrapping would make the count go backwards.
TEST_F(PrefsStorageTest, LaunchCountsSaturate) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // 2147483646 may still go up by one, while 2147483647 has to stay. Saving and loading under
    // the same version makes both counters take this path.
    for (const int32_t stored : {kMax - 1, kMax}) {
        SCOPED_TRACE(stored);
        TempDir local;
        pf::KeyValueStore kv(local / "store.sqlite3");
        AppData d;
        d.LchCnt = stored;
        d.LchCntV = stored;
        ASSERT_TRUE(PrefsStorage::Save(kv, d, false, kNow, "1.3.0"));
        const AppData loaded = PrefsStorage::Load(kv, "1.3.0");
        EXPECT_EQ(loaded.LchCnt, kMax);
        EXPECT_EQ(loaded.LchCntV, kMax);
    }
}

TEST_F(PrefsStorageTest, UpdateRestartsTheVersionCounter) {
    pf::KeyValueStore kv(file);
    AppData old;
    old.LchCnt = 30;
    old.LchCntV = 7;
    PrefsStorage::Save(kv, old, false, kNow, "1.2.0");
    const AppData d = PrefsStorage::Load(kv, "1.3.0");
    // The total goes from 30 to 31. The version counter would be 8 under 1.2.0, but a new version
    // starts it at 1.
    EXPECT_EQ(d.LchCnt, 31);
    EXPECT_EQ(d.LchCntV, 1);
}

// Whatever is under the key, loading gives a working record; the next save repairs the entry.
TEST_F(PrefsStorageTest, DamagedEntriesLoadDefaults) {
    // The base for two damaged cases. Base64 works in groups of four characters, so dropping four
    // leaves well-formed Base64 with too few bytes, and the damage must be noticed after decoding.
    // The changed character is picked so that it always differs from the one it replaces.
    const std::string valid = EncStr::EncData(R"({"LchCnt":5,"Tilt":0.2})", 2);
    const struct {
        const char* name;
        std::string stored;
    } cases[] = {
        {"not Base64", "%%% not base64 %%%"},
        {"Base64 of random bytes", "q83vASNFZ4mrze8BI0VniQ=="},
        {"cut short", valid.substr(0, valid.size() - 4)},
        {"one character changed", valid.substr(0, 5) + (valid[5] == 'A' ? 'B' : 'A') + valid.substr(6)},
        {"encrypted text that is not JSON", EncStr::EncData("hello", 2)},
        {"encrypted JSON that is not a record", EncStr::EncData("[1,2,3]", 2)},
        {"encrypted with another head length", EncStr::EncData(R"({"LchCnt":5})", 3)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::KeyValueStore kv(file);
        kv.Set(PrefsStorage::PREFS_KEY(), c.stored);
        AppData d = PrefsStorage::Load(kv, "1.3.0");
        // The undamaged text holds 5 and 0.2, so a count of 1 and a tilt of 1 show that nothing of
        // it was taken over.
        EXPECT_EQ(d.LchCnt, 1);
        EXPECT_EQ(d.Tilt, 1);
        EXPECT_EQ(PrefsStorage::StoredJson(kv), "");
        ASSERT_TRUE(PrefsStorage::Save(kv, d, false, kNow, "1.3.0"));
        EXPECT_EQ(PrefsStorage::Load(kv, "1.3.0").LchCnt, 2);
    }
}

TEST_F(PrefsStorageTest, TwoSavesStoreDifferentTextsForTheSameRecord) {
    pf::KeyValueStore kv(file);
    AppData d = PrefsStorage::Load(kv, "1.3.0");
    PrefsStorage::Save(kv, d, false, kNow, "1.3.0");
    const std::string first = kv.Get(PrefsStorage::PREFS_KEY());
    const std::string firstJson = PrefsStorage::StoredJson(kv);
    PrefsStorage::Save(kv, d, false, kNow, "1.3.0");
    // Record, date and version are the same in both saves, so the difference comes from the
    // encryption alone.
    EXPECT_NE(kv.Get(PrefsStorage::PREFS_KEY()), first);
    EXPECT_EQ(PrefsStorage::StoredJson(kv), firstJson);
}

// What --dump-prefs shows: the stored JSON, and reading it counts no launch.
TEST_F(PrefsStorageTest, StoredJsonLeavesCountersAlone) {
    pf::KeyValueStore kv(file);
    EXPECT_EQ(PrefsStorage::StoredJson(kv), "");
    AppData d = PrefsStorage::Load(kv, "1.3.0");
    PrefsStorage::Save(kv, d, false, kNow, "1.3.0");
    const std::string json = PrefsStorage::StoredJson(kv);
    // rfind with position 0 matches only at the start, so this fixes the first keys and their
    // order.
    EXPECT_EQ(json.rfind(R"({"dt":"2024-03-05T07:00:00","Ver":"1.3.0","LchCnt":1,)", 0), 0u) << json;
    EXPECT_EQ(PrefsStorage::StoredJson(kv), json);
    EXPECT_EQ(PrefsStorage::Read(kv, "1.3.0").LchCnt, 1);
    EXPECT_EQ(PrefsStorage::Read(kv, "1.3.0").LchCnt, 1);
}

}  // namespace
