#include "platform/storage/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace pf {
namespace {

bool writeAll(int fd, const uint8_t* p, size_t n) {
    // A write may take fewer bytes than offered: if 4 of 10 are taken, the next round offers the
    // remaining 6. An interrupted call repeats the same range.
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Opened without blocking (a FIFO would wait for a writer for ever) and read only when it is a
// regular file no longer than maxBytes, so a planted link to a device cannot feed endless bytes.
template <class Out>
std::optional<Out> readAll(const std::string& path, size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    Out out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[16384];
    for (;;) {
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (r == 0) break;
        if (out.size() + size_t(r) > maxBytes) {  // it grew while being read
            ::close(fd);
            return std::nullopt;
        }
        out.insert(out.end(), buf, buf + r);
    }
    ::close(fd);
    return out;
}

std::string tempNameFor(const std::string& path) {
    static std::mt19937_64 rng{std::random_device{}()};
    // Extending the full path keeps the temporary on the target's file system, which rename cannot
    // cross.
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(rng() % 1000000000ULL);
}

// Only a regular file (or nothing yet) may be replaced: renaming over a link, a device node or a
// FIFO would swap out something that is not ours to overwrite.
bool isReplaceableTarget(const std::string& path) {
    struct stat st {};
    // Unlike stat, lstat judges a link itself and not what it points to. Errors other than a
    // missing file count as not replaceable.
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

}  // namespace

// "a/b" gives "a", "/b" gives "/" and "b" gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

AtomicFile::~AtomicFile() {
    Abandon();
}

bool AtomicFile::Open(const std::string& path, unsigned mode) {
    Abandon();
    if (path.empty() || path.back() == '/' || !isReplaceableTarget(path)) return false;
    for (int attempt = 0; attempt < 8 && _fd < 0; ++attempt) {
        _tmp = tempNameFor(path);
        _fd = ::open(_tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     static_cast<mode_t>(mode));
        // Only a name that is already taken is worth another draw; other errors would come back
        // with a new name as well.
        if (_fd < 0 && errno != EEXIST) break;
    }
    if (_fd < 0) {
        // Forgotten so that Abandon never unlinks a file this object did not create.
        _tmp.clear();
        return false;
    }
    _path = path;
    return true;
}

bool AtomicFile::Write(std::span<const uint8_t> bytes) {
    return _fd >= 0 && writeAll(_fd, bytes.data(), bytes.size());
}

bool AtomicFile::Commit() {
    if (_fd < 0) return false;
    // The data must reach the disk before the rename does, or a crash could leave the target's
    // name on an incomplete file.
    bool ok = ::fsync(_fd) == 0;
    // close stands first so that it runs even when the flush failed. The descriptor is then
    // forgotten, as its number may soon belong to another file.
    ok = (::close(_fd) == 0) && ok;
    _fd = -1;
    // Checked again: a link or device planted meanwhile is not replaced either.
    if (ok) ok = isReplaceableTarget(_path) && ::rename(_tmp.c_str(), _path.c_str()) == 0;
    if (!ok) {
        Abandon();
        return false;
    }
    // The content is safe already; a failed folder sync only risks losing the rename on power loss.
    SyncFolder(FolderOf(_path));
    // The temporary name is gone after the rename; clearing it leaves the destructor nothing to
    // unlink.
    _tmp.clear();
    _path.clear();
    return true;
}

void AtomicFile::Abandon() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    if (!_tmp.empty()) ::unlink(_tmp.c_str());
    _tmp.clear();
    _path.clear();
}

bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, unsigned mode) {
    AtomicFile f;
    return f.Open(path, mode) && f.Write(bytes) && f.Commit();
}

bool WriteFileAtomic(const std::string& path, std::string_view text, unsigned mode) {
    return WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), mode);
}

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, size_t maxBytes) {
    return readAll<std::vector<uint8_t>>(path, maxBytes);
}

std::optional<std::string> ReadTextFile(const std::string& path, size_t maxBytes) {
    return readAll<std::string>(path, maxBytes);
}

// Follows links, so a link to a regular file passes here although AtomicFile refuses it as a
// target.
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace pf
