/*
 * Tests a key-value store kept in a SQLite file, mostly by closing it, changing the file or its
 * surroundings, and opening it again. Three outcomes are told apart: a healthy file is used as it
 * is, a damaged or foreign one is renamed to the path in setAsidePath and replaced by a fresh
 * store, and a place that cannot be used leaves the store in memory with isPersistent false. Inner
 * scopes matter throughout, since they close one store before its file is read, altered or
 * reopened. Cases that could hang or that limit the process run in a child through RunBounded.
 */
#include "platform/storage/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <random>

#include "platform/storage/data_folder.h"
#include "platform/storage/storage_test_support.h"
#include "support/bounded_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

using storage_test::FilesStartingWith;
using storage_test::ReadAll;
using storage_test::TempDir;
using storage_test::WriteAll;

class KeyValueStoreTest : public ::testing::Test {
protected:
    // Must stay declared before file, whose initialiser uses it.
    TempDir dir;
    std::string file = dir / "store.sqlite3";

    // Enough rows to spread the table over several pages.
    void fill(pf::KeyValueStore& kv, int rows) {
        // The letter repeats every 26 rows, so a row's value can be worked out from its number:
        // row 49 holds 200 times 'a' + 23, which is 'x'.
        for (int i = 0; i < rows; ++i)
            kv.Set("key" + std::to_string(i), std::string(200, char('a' + i % 26)));
    }
};

TEST_F(KeyValueStoreTest, ValuesSurviveReopenByteForByte) {
    // The explicit length keeps the bytes after the NUL; built from the bare literal the string
    // would end at "a".
    const std::string nul("a\0b", 3);
    const std::string badUtf8 = "\xff\xfe\x80";
    {
        pf::KeyValueStore kv(file);
        ASSERT_TRUE(kv.isPersistent());
        EXPECT_TRUE(kv.Set("plain", "value"));
        EXPECT_TRUE(kv.Set("empty", ""));
        EXPECT_TRUE(kv.Set("", "empty key"));
        EXPECT_TRUE(kv.Set("nul", nul));
        EXPECT_TRUE(kv.Set("bytes", badUtf8));
        // Writes a key a second time, so the reopened store must show the later value and not the
        // first.
        EXPECT_TRUE(kv.Set("plain", "replaced"));
    }
    pf::KeyValueStore kv(file);
    EXPECT_EQ(kv.Get("plain"), "replaced");
    EXPECT_TRUE(kv.Has("empty"));
    EXPECT_EQ(kv.Get("empty", "default"), "");
    EXPECT_EQ(kv.Get(""), "empty key");
    EXPECT_EQ(kv.Get("nul"), nul);
    EXPECT_EQ(kv.Get("bytes"), badUtf8);
    EXPECT_FALSE(kv.Has("missing"));
    EXPECT_EQ(kv.Get("missing", "default"), "default");
    EXPECT_TRUE(kv.setAsidePath().empty());
}

TEST_F(KeyValueStoreTest, DeletesArePersistent) {
    {
        pf::KeyValueStore kv(file);
        kv.Set("a", "1");
        kv.Set("b", "2");
        kv.Set("c", "3");
        EXPECT_TRUE(kv.Delete("a"));
        // Deleting a key that was never stored counts as success.
        EXPECT_TRUE(kv.Delete("never there"));
    }
    {
        pf::KeyValueStore kv(file);
        EXPECT_FALSE(kv.Has("a"));
        EXPECT_EQ(kv.Get("b"), "2");
        EXPECT_TRUE(kv.DeleteAll());
    }
    pf::KeyValueStore kv(file);
    EXPECT_FALSE(kv.Has("b"));
    EXPECT_FALSE(kv.Has("c"));
}

// After Flush the main file alone holds every value: a copy of it without the log reads them back.
TEST_F(KeyValueStoreTest, FlushPutsEverythingIntoTheMainFile) {
    pf::KeyValueStore kv(file);
    fill(kv, 50);
    kv.Set("last", "written");
    ASSERT_TRUE(kv.Flush());

    const std::string copy = dir / "copy.sqlite3";
    // The store is still open here, so the copy shows what Flush itself wrote and not what closing
    // might add.
    std::filesystem::copy_file(file, copy);
    pf::KeyValueStore other(copy);
    EXPECT_EQ(other.Get("last"), "written");
    EXPECT_EQ(other.Get("key49"), std::string(200, char('a' + 49 % 26)));
    EXPECT_TRUE(other.setAsidePath().empty());
}

// One way to spoil a store file: apply edits the file's bytes in place, and may change their
// number.
struct Damage {
    const char* name;
    std::function<void(std::vector<uint8_t>&, std::mt19937&)> apply;
};

// The range is cut at the end of b, so a count that runs past the file is harmless. The cast keeps
// the low 8 bits of each random number.
void randomize(std::vector<uint8_t>& b, size_t from, size_t count, std::mt19937& rng) {
    for (size_t i = from; i < from + count && i < b.size(); ++i) b[i] = static_cast<uint8_t>(rng());
}

// Offsets count in pages of 4096 bytes: the first 100 bytes are SQLite's file header, 4096 starts
// the second page and 3 * 4096 = 12288 the fourth. The last two entries are shorter than the
// header itself.
const Damage kDamages[] = {
    {"random bytes over the header", [](auto& b, auto& rng) { randomize(b, 0, 100, rng); }},
    {"random bytes over the whole file", [](auto& b, auto& rng) { randomize(b, 0, b.size(), rng); }},
    {"random bytes over the table's root page", [](auto& b, auto& rng) { randomize(b, 4096, 4096, rng); }},
    {"random bytes over a leaf page", [](auto& b, auto& rng) { randomize(b, 3 * 4096, 4096, rng); }},
    {"cut to half its length", [](auto& b, auto&) { b.resize(b.size() / 2); }},
    {"a text file",
     [](auto& b, auto&) {
         b.assign({'h', 'e', 'l', 'l', 'o', '\n'});
     }},
    {"a few bytes",
     [](auto& b, auto&) {
         b.assign({'S', 'Q', 'L'});
     }},
};

TEST_F(KeyValueStoreTest, DamagedFileIsSetAsideAndAFreshStoreWorks) {
    // A fixed seed keeps the damage the same from run to run. The generator is shared by the
    // cases, so adding or moving an entry changes the bytes that later ones get.
    std::mt19937 rng(1234);
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.name);
        TempDir local;
        const std::string path = local / "store.sqlite3";
        {
            pf::KeyValueStore kv(path);
            fill(kv, 120);
        }
        std::vector<uint8_t> bytes = ReadAll(path);
        // 120 rows of 200 bytes are 24000 bytes of values, more than the 16384 in four pages. The
        // check makes sure that the page at 3 * 4096 is there in full; otherwise the leaf case
        // would damage less than it says or nothing.
        ASSERT_GT(bytes.size(), 4u * 4096);
        d.apply(bytes, rng);
        WriteAll(path, bytes);

        {
            pf::KeyValueStore kv(path);
            EXPECT_TRUE(kv.isPersistent());
            ASSERT_FALSE(kv.setAsidePath().empty());
            // rfind with start 0 can match only at the beginning, so this is a prefix test; what
            // follows ".corrupt-" is left open.
            EXPECT_EQ(kv.setAsidePath().rfind(path + ".corrupt-", 0), 0u) << kv.setAsidePath();
            // Kept as it was, for inspection.
            EXPECT_EQ(ReadAll(kv.setAsidePath()), bytes);
            // The new store starts empty: rows are not rescued from the damaged file, even where
            // some pages are still whole.
            EXPECT_FALSE(kv.Has("key1"));
            EXPECT_TRUE(kv.Set("fresh", "yes"));
        }
        // A second open must find the replacement healthy, or a store would be set aside at every
        // start.
        pf::KeyValueStore again(path);
        EXPECT_TRUE(again.setAsidePath().empty());
        EXPECT_EQ(again.Get("fresh"), "yes");
    }
}

// Someone else's SQLite file under our name: set aside exactly as it was found, not adopted.
TEST_F(KeyValueStoreTest, ForeignDatabaseIsSetAsideUnchanged) {
    // The first schema has a table with the store's own name but other columns, so finding a table
    // called kv is not enough to accept a file. The second has no such table.
    for (const char* schema : {"CREATE TABLE kv(a INTEGER, b INTEGER); INSERT INTO kv VALUES(1, 2);",
                               "CREATE TABLE photos(id INTEGER PRIMARY KEY, data BLOB);"}) {
        SCOPED_TRACE(schema);
        TempDir local;
        const std::string path = local / "store.sqlite3";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // Read after sqlite3_close, so that these are the file's final bytes.
        const auto before = ReadAll(path);

        pf::KeyValueStore kv(path);
        ASSERT_FALSE(kv.setAsidePath().empty());
        EXPECT_EQ(ReadAll(kv.setAsidePath()), before);
        EXPECT_TRUE(kv.Set("k", "v"));
        EXPECT_EQ(kv.Get("k"), "v");
    }
}

// A later version or an outside tool may add its own tables and indexes: the store is healthy.
TEST_F(KeyValueStoreTest, ExtraTablesAndIndexesAreKept) {
    {
        pf::KeyValueStore kv(file);
        ASSERT_TRUE(kv.Set("k", "v"));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The index and the view both refer to kv itself, so the check on opening has to put up with
    // additions tied to the store's own table, not just with unrelated ones.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE later(id INTEGER PRIMARY KEY, note TEXT);"
                           "CREATE INDEX kv_by_value ON kv(value);"
                           "CREATE VIEW kv_keys AS SELECT key FROM kv;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    pf::KeyValueStore kv(file);
    EXPECT_TRUE(kv.setAsidePath().empty());
    EXPECT_EQ(kv.Get("k"), "v");
    EXPECT_TRUE(kv.Set("k2", "v2"));
    // Looks in the folder as well, which would also show a renamed file that setAsidePath failed
    // to report.
    EXPECT_EQ(FilesStartingWith(dir.path(), "store.sqlite3.corrupt"), std::vector<std::string>{});
}

// A FIFO or a device where the store or its log should be would block or never end: the store
// runs in memory and the odd file is left alone. Run in a child so that a hang fails the test.
TEST_F(KeyValueStoreTest, NonRegularFilesAreNotOpened) {
    // The names are those SQLite gives the database, its write-ahead log and its rollback journal.
    // In the last two cases the main file does not exist at all.
    for (const char* odd : {"store.sqlite3", "store.sqlite3-wal", "store.sqlite3-journal"}) {
        SCOPED_TRACE(odd);
        TempDir local;
        const std::string path = local / "store.sqlite3";
        ASSERT_EQ(::mkfifo((local / odd).c_str(), 0600), 0);
        // The child's exit code names the failure: 1 means the store claimed to be persistent, 2
        // that the value did not come back from memory, 0 that both were right.
        const BoundedResult r = RunBounded(
            [&] {
                pf::KeyValueStore kv(path);
                if (kv.isPersistent()) return 1;
                return kv.Set("k", "v") && kv.Get("k") == "v" ? 0 : 2;
            },
            {.seconds = 20});
        EXPECT_TRUE(r.exited()) << "signal " << r.signal;
        EXPECT_EQ(r.code, 0);
        struct stat st {};
        // lstat looks at the entry without opening it, so the check itself cannot block on the
        // FIFO.
        ASSERT_EQ(::lstat((local / odd).c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

// Reading for a look changes nothing: no folder or file is made, nothing damaged is renamed.
TEST_F(KeyValueStoreTest, ReadOnlyOpenChangesNothing) {
    std::string why;
    EXPECT_EQ(pf::KeyValueStore::OpenReadOnly(dir / "missing/store.sqlite3", &why), nullptr);
    EXPECT_EQ(why, "there is no store");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

    WriteAll(file, {'n', 'o', 't', ' ', 'a', ' ', 'd', 'b'});
    EXPECT_EQ(pf::KeyValueStore::OpenReadOnly(file, &why), nullptr);
    EXPECT_EQ(why, "the store is damaged");
    // An ordinary open would have renamed this file; the single name left shows that the read-only
    // one did not.
    EXPECT_EQ(FilesStartingWith(dir.path(), "store"), std::vector<std::string>{"store.sqlite3"});
    // Clears the damaged file away, so that the next open makes a new store and leaves no
    // set-aside file in the listing below.
    std::filesystem::remove(file);

    {
        pf::KeyValueStore kv(file);
        ASSERT_TRUE(kv.Set("k", "v"));
    }
    const auto before = FilesStartingWith(dir.path(), "store");
    const auto bytes = ReadAll(file);
    {
        const auto kv = pf::KeyValueStore::OpenReadOnly(file, &why);
        ASSERT_NE(kv, nullptr) << why;
        EXPECT_EQ(kv->Get("k"), "v");
        EXPECT_FALSE(kv->Set("k", "changed"));
        // Checked while the read-only store is still open, because side files could be gone again
        // once it closes.
        EXPECT_EQ(FilesStartingWith(dir.path(), "store"), before) << "no log or shared-memory file";
    }
    EXPECT_EQ(ReadAll(file), bytes);
    // An ordinary open afterwards still finds the old value, so the refused Set left nothing
    // behind to be applied later.
    EXPECT_EQ(pf::KeyValueStore(file).Get("k"), "v");
}

// The two opens follow each other at once, so a name made from the time in seconds alone would be
// the same for both and the second rename would replace the first file.
TEST_F(KeyValueStoreTest, TwoDamagedFilesInOneSecondKeepBoth) {
    std::vector<std::string> asides;
    for (int i = 0; i < 2; ++i) {
        // The last byte, '0' or '1', marks which damaged file is which. The second round writes
        // over the fresh store that the first one made.
        WriteAll(file, {'n', 'o', 't', ' ', 'a', ' ', 'd', 'b', uint8_t('0' + i)});
        pf::KeyValueStore kv(file);
        asides.push_back(kv.setAsidePath());
    }
    ASSERT_NE(asides[0], asides[1]);
    EXPECT_EQ(ReadAll(asides[0]).back(), '0');
    EXPECT_EQ(ReadAll(asides[1]).back(), '1');
}

// When no file can be made the store still works for the run, in memory, and says so.
TEST_F(KeyValueStoreTest, UnusablePlaceFallsBackToMemory) {
    // A regular file stands where a folder is needed, so making "sub" below it fails whatever
    // rights the test runs with.
    WriteAll(dir / "blocker", {'x'});
    pf::KeyValueStore kv(dir / "blocker/sub/store.sqlite3");
    EXPECT_FALSE(kv.isPersistent());
    EXPECT_TRUE(kv.Set("k", "v"));
    EXPECT_EQ(kv.Get("k"), "v");
    // Flush reports whether the values reached a file, so it fails here although Set and Get work.
    EXPECT_FALSE(kv.Flush());
}

// Runs SQL on the store file directly, as an outside tool or a later version would.
void exec(const std::string& path, const char* sql) {
    // A failed ASSERT leaves only this function: the test is marked as failed, but the caller
    // carries on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A file that cannot be opened gives an empty string, which the callers then see as a count of 0.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Moves on by one character after a match, so overlapping ones count too: "aa" is found twice in
// "aaa".
int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// A store that cannot keep what it is given says so once on stderr, however many saves fail, and
// the record on disk keeps its old value. Each case runs in a child with its stderr in a file.
TEST_F(KeyValueStoreTest, WritesThatCannotBeKeptAreReportedOnceAndLoseNothing) {
    // spoil changes the file from the parent before the child starts. limitChild runs inside the
    // child, so that a limit it sets ends with that process and does not reach the other tests; an
    // empty one is skipped.
    const struct {
        const char* name;
        std::function<void(const std::string& path)> spoil;
        std::function<void()> limitChild;
    } cases[] = {
        {"a column the store does not fill",
         [](const std::string& p) {
             // The extra column is NOT NULL and has no default, so an insert that names just key
             // and value fails. Dropping the table loses the record, hence the INSERT that puts
             // 'k' back.
             exec(p,
                  "DROP TABLE kv; CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL,"
                  " extra TEXT NOT NULL) WITHOUT ROWID; INSERT INTO kv VALUES('k', 'v', 'x');");
         },
         {}},
        {"a trigger that aborts every change",
         [](const std::string& p) {
             // Both triggers are needed, because a save over an existing key may reach SQLite as
             // an insert or as an update.
             exec(p,
                  "CREATE TRIGGER no_insert BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'frozen'); END;"
                  "CREATE TRIGGER no_update BEFORE UPDATE ON kv BEGIN SELECT RAISE(ABORT, 'frozen'); END;");
         },
         {}},
        {"a full disk", [](const std::string&) {},
         [] {
             // Files may not grow past 64 KiB: the write fails as it does on a disk with that much free.
             signal(SIGXFSZ, SIG_IGN);
             // 64 << 10 is 65536 bytes. Going over the limit raises SIGXFSZ, which ends the
             // process by default; with the signal ignored the write returns an error that the
             // store can handle.
             rlimit fsize{64 << 10, 64 << 10};
             setrlimit(RLIMIT_FSIZE, &fsize);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir local;
        const std::string path = local / "store.sqlite3";
        {
            pf::KeyValueStore kv(path);
            ASSERT_TRUE(kv.Set("k", "v"));
        }
        c.spoil(path);
        const std::string err = local / "stderr";
        const BoundedResult r = RunBounded(
            [&] {
                // Exit code 3 sets a failed redirect apart from a save that wrongly succeeded,
                // which gives 1.
                if (!std::freopen(err.c_str(), "w", stderr)) return 3;
                if (c.limitChild) c.limitChild();
                pf::KeyValueStore kv(path);
                int failed = 0;
                // Each value is 256 << 10 = 262144 bytes, four times the file limit of the
                // full-disk case. The letter changes from round to round, so no save repeats the
                // one before.
                for (int i = 0; i < 3; ++i)
                    failed += !kv.Set("k", std::string(size_t(256) << 10, char('a' + i)));
                std::fflush(stderr);
                return failed == 3 ? 0 : 1;
            },
            {.seconds = 20});
        EXPECT_TRUE(r.exited()) << "signal " << r.signal;
        EXPECT_EQ(r.code, 0) << "every save failed";
        const std::string said = readText(err);
        // One newline and one match of the message together mean that the three failed saves
        // produced a single line and nothing else.
        EXPECT_EQ(countOf(said, "\n"), 1) << said;
        EXPECT_EQ(countOf(said, "cannot save to " + path), 1) << said;
        // Opened in the parent, where no size limit applies, to show that the failed saves did not
        // harm the old record.
        EXPECT_EQ(pf::KeyValueStore(path).Get("k"), "v");
    }
}

// A store that cannot be opened where it should be says so once when it falls back to memory; a
// link under the store's name is never followed, so the file it points to stays as it was.
TEST_F(KeyValueStoreTest, AStoreThatCannotBeOpenedSaysSoAndLinksAreNotFollowed) {
    TempDir local;
    const std::string outside = local / "outside.txt";
    WriteAll(outside, {'k', 'e', 'e', 'p'});
    const struct {
        const char* name;
        std::string target;  // what store.sqlite3 links to
    } cases[] = {
        {"a link to a file elsewhere", outside},
        {"a dangling link", local / "nowhere/store.sqlite3"},
        {"a link to a store", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const std::string path = d / "store.sqlite3";
        std::string target = c.target;
        // The store case gets its target here, since it lies in d, which is new for each round.
        // The temporary store closes at the end of its statement, before the bytes are read below.
        if (target.empty()) {
            target = d / "real.sqlite3";
            pf::KeyValueStore(target).Set("k", "v");
        }
        ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        // exists follows links and is false for the dangling case, which therefore has no bytes to
        // compare.
        const auto before = std::filesystem::exists(target) ? ReadAll(target) : std::vector<uint8_t>{};
        ::testing::internal::CaptureStderr();
        {
            pf::KeyValueStore kv(path);
            EXPECT_FALSE(kv.isPersistent());
            EXPECT_TRUE(kv.Set("k", "changed"));
            // A second save shows that the message is not repeated for every write that stays in
            // memory.
            EXPECT_TRUE(kv.Set("k", "again"));
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(countOf(said, "cannot save to " + path), 1) << said;
        EXPECT_EQ(countOf(said, "\n"), 1) << said;
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is left alone";
        if (std::filesystem::exists(target)) {
            EXPECT_EQ(ReadAll(target), before);
        }
        // Following the dangling link could have created its folder; none may appear.
        EXPECT_FALSE(std::filesystem::exists(local / "nowhere"));
    }
    // A folder that cannot be made says so too.
    WriteAll(local / "blocker", {'x'});
    ::testing::internal::CaptureStderr();
    { pf::KeyValueStore kv(local / "blocker/sub/store.sqlite3"); }
    // No Set is called on this store, so the message comes from opening it and does not wait for a
    // first save.
    EXPECT_EQ(countOf(::testing::internal::GetCapturedStderr(), "cannot save to"), 1);
}

TEST_F(KeyValueStoreTest, ADamagedStoreIsSetAsideWithOneLine) {
    WriteAll(file, {'n', 'o', 't', ' ', 'a', ' ', 'd', 'b'});
    ::testing::internal::CaptureStderr();
    pf::KeyValueStore kv(file);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(kv.setAsidePath().empty());
    // The one line must also name the new path, so that whoever reads it can find the old data.
    EXPECT_EQ(countOf(said, "\n"), 1) << said;
    EXPECT_NE(said.find(kv.setAsidePath()), std::string::npos) << said;
}

TEST(KeyValueStoreSharedTest, LivesInTheDataFolderAndFollowsItsMoves) {
    TempDir a, b;
    // The "data" folder does not exist yet; the first use of the shared store has to create it.
    pf::DataFolder::SetPath(a / "data");
    pf::KeyValueStore::Shared().Set("where", "a");
    EXPECT_TRUE(std::filesystem::exists(a / "data/store.sqlite3"));

    pf::DataFolder::SetPath(b.path());
    // The shared store was still open on the old folder when the path changed, so Shared has to
    // notice the move and open the store in b.
    EXPECT_FALSE(pf::KeyValueStore::Shared().Has("where"));
    pf::KeyValueStore::CloseShared();

    pf::DataFolder::SetPath(a / "data");
    // The value written before the move is still in the first folder, so moving neither carried it
    // along nor lost it.
    EXPECT_EQ(pf::KeyValueStore::Shared().Get("where"), "a");
    pf::KeyValueStore::CloseShared();
    // The path belongs to the whole process, so it must not go on pointing into this test's
    // folders.
    pf::DataFolder::SetPath("");
}

}  // namespace
