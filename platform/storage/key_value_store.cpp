#include "platform/storage/key_value_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/storage/data_folder.h"
#include "platform/storage/file_io.h"

namespace pf {
namespace {

constexpr const char* kMemory = ":memory:";
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A non-empty file that does not start with SQLite's magic is not ours to open. Opened without
// blocking, so a file swapped for a FIFO after the type check cannot hang the read.
bool hasForeignHeader(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    char head[16] = {};
    struct stat st {};
    ssize_t n = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, head, sizeof head);
    ::close(fd);
    if (n <= 0) return false;
    return size_t(n) < sizeof head || std::memcmp(head, "SQLite format 3", 16) != 0;
}

// An SQLite URI that opens `path` read-only without the log or locks.
std::string immutableUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            uri += buf;
        } else {
            uri += c;
        }
    }
    return uri + "?mode=ro&immutable=1";
}

// The store and its companions must be regular files (or not exist yet): SQLite would block for
// ever on a FIFO and read endless bytes from a device, and it follows links, so a link planted
// under our name would turn a file somewhere else into a store. Links are refused, as the picture
// writer refuses them.
// Why the store or a companion cannot be opened as a file of ours; empty when they can.
std::string whyNotRegular(const std::string& file) {
    for (const std::string& p : {file, file + kCompanions[0], file + kCompanions[1], file + kCompanions[2]}) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            if (errno == ENOENT) continue;
            return std::strerror(errno);
        }
        if (S_ISLNK(st.st_mode)) return p + " is a link";
        if (!S_ISREG(st.st_mode)) return p + " is not a regular file";
    }
    return {};
}

bool exists(const std::string& p) {
    return ::access(p.c_str(), F_OK) == 0;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

int bindText(sqlite3_stmt* st, int i, std::string_view s) {
    // A null pointer would bind SQL NULL; an empty view must stay an empty text.
    return sqlite3_bind_text64(st, i, s.data() ? s.data() : "", s.size(), SQLITE_STATIC, SQLITE_UTF8);
}

int bindBlob(sqlite3_stmt* st, int i, std::string_view s) {
    return sqlite3_bind_blob64(st, i, s.data() ? s.data() : "", s.size(), SQLITE_STATIC);
}

// Runs a statement without results (PRAGMAs may still return a row, which is ignored).
int execAll(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Steps a one-column query to its end; SQLITE_DONE on success.
template <class F>
int forEachRow(sqlite3* db, const char* sql, F&& onRow) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        onRow(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return rc;
}

}  // namespace

struct KeyValueStore::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;

    ~Statements() {
        for (sqlite3_stmt* s : {get, has, set, del, delAll}) sqlite3_finalize(s);
    }
};

KeyValueStore::KeyValueStore(std::string path) : _path(std::move(path)) {
    open();
}

KeyValueStore::KeyValueStore(std::string path, ReadOnlyTag) : _path(std::move(path)), _readOnly(true) {
}

KeyValueStore::~KeyValueStore() {
    close();
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenReadOnly(const std::string& path, std::string* why) {
    const auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return nullptr;
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return fail(errno == ENOENT ? "there is no store" : "the store cannot be read");
    if (!S_ISREG(st.st_mode) || !whyNotRegular(path).empty()) return fail("the store is not a regular file");
    std::unique_ptr<KeyValueStore> kv(new KeyValueStore(path, ReadOnlyTag{}));
    // Without a log file every commit is in the main file, which is then read as immutable: no
    // shared-memory file or lock is made (a read-only folder or a full disk could not hold them).
    // A log left by a running or crashed program holds the newest commits, so SQLite reads it,
    // using the companions that exist already.
    OpenResult r = exists(path + "-wal") ? kv->tryOpen(path) : OpenResult::Unusable;
    if (r == OpenResult::Unusable) {
        kv->close();
        r = kv->tryOpen(immutableUri(path), /*uri=*/true);
    }
    if (r != OpenResult::Ok)
        return fail(r == OpenResult::Damaged ? "the store is damaged" : "the store cannot be read");
    kv->_persistent = true;
    return kv;
}

bool KeyValueStore::CopyTo(const std::string& path) const {
    if (!_db || exists(path)) return false;
    MakeFolders(FolderOf(path));
    const std::string tmp = path + ".copy-" + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(_db, "VACUUM INTO ?1", -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_bind_text(st, 1, tmp.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    if (ok) {
        const int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
    }
    // link() refuses an existing target, so a store made meanwhile is never replaced.
    ok = ok && ::link(tmp.c_str(), path.c_str()) == 0;
    ::unlink(tmp.c_str());
    return ok && SyncFolder(FolderOf(path));
}

void KeyValueStore::open() {
    MakeFolders(FolderOf(_path));
    OpenResult r = tryOpen(_path);
    if (r == OpenResult::Damaged) {
        close();
        setAside();
        r = tryOpen(_path);
    }
    _persistent = r == OpenResult::Ok;
    if (!_persistent) {
        reportUnsaved(_why.empty() ? "it cannot be opened" : _why);
        close();
        if (tryOpen(kMemory) != OpenResult::Ok) close();
    }
}

void KeyValueStore::reportUnsaved(const std::string& why) {
    if (_reportedUnsaved || _readOnly) return;
    _reportedUnsaved = true;
    std::fprintf(stderr, "cannot save to %s (%s); changes last only for this run\n", _path.c_str(),
                 why.c_str());
}

KeyValueStore::OpenResult KeyValueStore::tryOpen(const std::string& file, bool uri) {
    const bool memory = file == kMemory;
    if (!memory && !uri) {
        _why = whyNotRegular(file);
        if (!_why.empty()) return OpenResult::Unusable;
    }
    if (!memory && !uri && hasForeignHeader(file)) return OpenResult::Damaged;
    // NOFOLLOW closes the gap between the check above and the open.
    const int flags = SQLITE_OPEN_NOMUTEX | (uri ? SQLITE_OPEN_URI : SQLITE_OPEN_NOFOLLOW) |
                      (_readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(file.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        _why = _db ? sqlite3_errmsg(_db) : "out of memory";
        return OpenResult::Unusable;
    }
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, 3000);

    const auto classify = [this](int rc) {
        if (isDamage(rc)) return OpenResult::Damaged;
        _why = sqlite3_errmsg(_db);
        return OpenResult::Unusable;
    };
    // Nothing is written until the file has been checked: a file that turns out not to be ours is
    // set aside exactly as it was found.
    bool healthy = true;
    int rc = forEachRow(_db, "PRAGMA integrity_check", [&](const char* text) {
        if (!text || std::strcmp(text, "ok") != 0) healthy = false;
    });
    if (rc != SQLITE_DONE) return classify(rc);
    if (!healthy) return OpenResult::Damaged;
    // Other tables and indexes may come from a later version or an outside tool and are left
    // alone; only a file that has content but not our table, or our table in another shape, is
    // not ours.
    bool hasEntries = false, hasTable = false;
    rc = forEachRow(_db, "SELECT type, name FROM sqlite_schema", [&](const char*) { hasEntries = true; });
    if (rc != SQLITE_DONE) return classify(rc);
    rc = forEachRow(_db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'kv'",
                    [&](const char*) { hasTable = true; });
    if (rc != SQLITE_DONE) return classify(rc);
    if (hasEntries && !hasTable) return OpenResult::Damaged;
    if (hasTable) {
        rc = prepareStatements();
        if ((rc & 0xff) == SQLITE_ERROR) return OpenResult::Damaged;  // a table kv without our columns or key
        if (rc != SQLITE_OK) return classify(rc);
    }
    if (_readOnly) return hasTable ? OpenResult::Ok : OpenResult::Unusable;

    rc =
        execAll(_db, memory ? "PRAGMA synchronous=FULL" : "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL");
    if (rc != SQLITE_OK) return classify(rc);
    if (!hasTable) {
        rc = execAll(_db,
                     "CREATE TABLE IF NOT EXISTS kv("
                     "key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID");
        if (rc != SQLITE_OK) return classify(rc);
        rc = prepareStatements();
        if (rc != SQLITE_OK) return classify(rc);
    }
    return OpenResult::Ok;
}

int KeyValueStore::prepareStatements() {
    _st = std::make_unique<Statements>();
    const struct {
        sqlite3_stmt** slot;
        const char* sql;
    } sqls[] = {
        {&_st->get, "SELECT value FROM kv WHERE key = ?1"},
        {&_st->has, "SELECT 1 FROM kv WHERE key = ?1"},
        {&_st->set,
         "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&_st->del, "DELETE FROM kv WHERE key = ?1"},
        {&_st->delAll, "DELETE FROM kv"},
    };
    for (const auto& q : sqls) {
        const int rc = sqlite3_prepare_v3(_db, q.sql, -1, SQLITE_PREPARE_PERSISTENT, q.slot, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

void KeyValueStore::close() {
    _st.reset();
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
}

void KeyValueStore::setAside() {
    std::string aside = _path + ".corrupt-" + utcStamp();
    for (int n = 1; exists(aside); ++n) aside = _path + ".corrupt-" + utcStamp() + "-" + std::to_string(n);
    if (std::rename(_path.c_str(), aside.c_str()) != 0) return;
    // The log files belong to the damaged file; left in place they would be replayed into the new one.
    for (const char* suffix : kCompanions) {
        const std::string from = _path + suffix;
        if (exists(from)) std::rename(from.c_str(), (aside + suffix).c_str());
    }
    SyncFolder(FolderOf(_path));
    _setAside = aside;
    std::fprintf(stderr, "%s was damaged and is set aside as %s; starting with an empty store\n",
                 _path.c_str(), aside.c_str());
}

bool KeyValueStore::recoverFrom(int rc) {
    if (!isDamage(rc) || !_persistent || _readOnly) return false;
    close();
    setAside();
    _persistent = tryOpen(_path) == OpenResult::Ok;
    if (!_persistent) {
        reportUnsaved(_why.empty() ? "it cannot be opened" : _why);
        close();
        if (tryOpen(kMemory) != OpenResult::Ok) close();
    }
    return _db != nullptr;
}

std::string KeyValueStore::Get(std::string_view key, std::string_view def) {
    for (int attempt = 0; attempt < 2 && _db; ++attempt) {
        sqlite3_stmt* st = _st->get;
        bindText(st, 1, key);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(st, 0));
            std::string value(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            sqlite3_reset(st);
            return value;
        }
        sqlite3_reset(st);
        if (rc == SQLITE_DONE || !recoverFrom(rc)) break;
    }
    return std::string(def);
}

bool KeyValueStore::Has(std::string_view key) {
    for (int attempt = 0; attempt < 2 && _db; ++attempt) {
        sqlite3_stmt* st = _st->has;
        bindText(st, 1, key);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE || !recoverFrom(rc)) break;
    }
    return false;
}

bool KeyValueStore::write(WriteOp op, std::string_view key, std::string_view value) {
    for (int attempt = 0; attempt < 2 && _db; ++attempt) {
        // Looked up on every attempt: a recovery makes a fresh store with fresh statements.
        sqlite3_stmt* st = op == WriteOp::Set ? _st->set : op == WriteOp::Delete ? _st->del : _st->delAll;
        if (op != WriteOp::DeleteAll) bindText(st, 1, key);
        if (op == WriteOp::Set) bindBlob(st, 2, value);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc == SQLITE_DONE) return true;
        if (!recoverFrom(rc)) {
            // A full disk, a constraint or trigger added by someone else: the stored record keeps
            // its old value; the run goes on, and the user learns once that nothing is kept.
            reportUnsaved(sqlite3_errmsg(_db));
            break;
        }
    }
    return false;
}

bool KeyValueStore::Set(std::string_view key, std::string_view value) {
    return write(WriteOp::Set, key, value);
}

bool KeyValueStore::Delete(std::string_view key) {
    return write(WriteOp::Delete, key);
}

bool KeyValueStore::DeleteAll() {
    return write(WriteOp::DeleteAll);
}

bool KeyValueStore::Flush() {
    if (!_db || !_persistent) return false;
    const int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // A reader of another process can hold the log back; the commits are durable in it already.
    if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY) return true;
    reportUnsaved(sqlite3_errmsg(_db));
    return false;
}

namespace {
struct SharedStore {
    std::unique_ptr<KeyValueStore> store;
    uint64_t generation = 0;
};
SharedStore& shared() {
    static SharedStore s;
    return s;
}
}  // namespace

KeyValueStore& KeyValueStore::Shared() {
    SharedStore& s = shared();
    if (!s.store || s.generation != DataFolder::generation()) {
        s.store.reset();
        s.generation = DataFolder::generation();
        s.store = std::make_unique<KeyValueStore>(DataFolder::File(kFileName));
    }
    return *s.store;
}

void KeyValueStore::CloseShared() {
    shared().store.reset();
}

}  // namespace pf
