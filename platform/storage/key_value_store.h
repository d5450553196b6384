#pragma once
// A persistent map of string keys to string values in one SQLite file. Main thread only.
//
// Durability: every Set / Delete / DeleteAll is its own committed transaction, written with the
// write-ahead log and synchronous=FULL. SQLite commits atomically, so a crash or a power cut at any
// moment leaves every key with either its old or its new value, never a mix, and a call that has
// returned true survives a crash. Flush checkpoints the log into the main file; it is where callers
// mark "this must be on permanent storage now", and it costs little when nothing changed.
//
// Damage: a file that is not a database, fails SQLite's integrity check, has content but not our
// table, or has our table in another shape is renamed to "<name>.corrupt-<UTC timestamp>" (with its
// -wal/-shm/-journal companions), kept for inspection and never deleted; a fresh, empty store takes its
// place, and one line on stderr says so. This also happens when a later call meets a damaged page.
// When no file can be used at all (folder not writable, file locked by another program, a path that
// is a link, a FIFO or a device rather than a regular file) the store runs in memory for the rest of
// the run: it keeps working, and isPersistent() says so. When the store cannot be used, or a write
// fails (a full disk, a constraint or trigger someone added), one line on stderr says so, once per
// store; the file keeps what it held. Nothing is thrown. Tables and indexes added by others are kept
// and ignored.
//
// Values are stored byte for byte (embedded NULs and invalid UTF-8 come back unchanged).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace pf {

class KeyValueStore {
public:
    // File name of the shared store inside the data folder.
    static constexpr const char* kFileName = "store.sqlite3";

    // Opens or creates the store at `path` (its folder is created as needed).
    explicit KeyValueStore(std::string path);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens an existing store for reading only: nothing is created, renamed or written, not even
    // the log. Null when there is no usable store; `why` then says in a few words what is wrong.
    // Writes through the returned store fail.
    static std::unique_ptr<KeyValueStore> OpenReadOnly(const std::string& path, std::string* why = nullptr);

    // Writes a consistent copy of this store to `path` (a temporary renamed into place, so it
    // appears whole or not at all); false when it cannot be written or `path` exists already.
    bool CopyTo(const std::string& path) const;

    // The stored value, or `def` when the key is absent or cannot be read.
    std::string Get(std::string_view key, std::string_view def = {});
    bool Has(std::string_view key);
    // True when the change is committed.
    bool Set(std::string_view key, std::string_view value);
    bool Delete(std::string_view key);
    bool DeleteAll();
    bool Flush();

    const std::string& path() const { return _path; }
    bool isPersistent() const { return _persistent; }
    // Where the last damaged file was moved to during this object's life ("" if none).
    const std::string& setAsidePath() const { return _setAside; }

    // The app's store, DataFolder::File(kFileName); opened on first use and reopened when the data
    // folder changes.
    static KeyValueStore& Shared();
    // Closes the shared store (checkpointing it); the next Shared() opens it again.
    static void CloseShared();

private:
    enum class OpenResult { Ok, Damaged, Unusable };
    struct Statements;
    struct ReadOnlyTag {};

    KeyValueStore(std::string path, ReadOnlyTag);
    void open();
    // `file` is a path, ":memory:", or with `uri` an SQLite "file:" URI.
    OpenResult tryOpen(const std::string& file, bool uri = false);
    // The five statements into _st; the first failing SQLite code, or SQLITE_OK.
    int prepareStatements();
    void close();
    void setAside();
    // One line on stderr, the first time this store cannot keep what it is given.
    void reportUnsaved(const std::string& why);
    // Called after a statement failed; on damage, starts over with a fresh file and returns true so
    // the caller may retry once.
    bool recoverFrom(int rc);
    enum class WriteOp { Set, Delete, DeleteAll };
    // Runs one write statement, retrying once after a recovery.
    bool write(WriteOp op, std::string_view key = {}, std::string_view value = {});

    std::string _path;
    sqlite3* _db = nullptr;
    std::unique_ptr<Statements> _st;
    bool _persistent = false;
    bool _readOnly = false;
    std::string _setAside;
    std::string _why;  // why the last open was unusable
    bool _reportedUnsaved = false;
};

}  // namespace pf
