#pragma once
// Whole-file reads and crash-safe whole-file writes. Any thread; no shared state.
//
// WriteFileAtomic never leaves a half-written file under the target name: the bytes go to a new
// temporary file in the same folder, which is flushed to the disk and then renamed over the target;
// the folder itself is flushed last so that the rename survives a power cut. After a crash the
// target holds either the old or the new content (a stray temporary may be left behind; it never
// carries the target's name). The temporary is created exclusively under a fresh random name, so a
// file or link planted beforehand is never written through. A target that exists and is not a
// regular file (a symbolic link, a folder, a device node, a FIFO) is refused.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pf {

// `mode` is the new file's permission before the umask: private by default, 0644 for pictures
// and other files meant to be shared.
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, unsigned mode = 0600);
bool WriteFileAtomic(const std::string& path, std::string_view text, unsigned mode = 0600);

// The same for a writer that streams (a sound recording): bytes go to the temporary through fd()
// or Write, and Commit renames it over the target. Destroying it without a Commit removes the
// temporary and leaves the target as it was. Not copyable; one file at a time.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False (and nothing made) when the target is not a regular file or the folder is not writable.
    bool Open(const std::string& path, unsigned mode = 0600);
    int fd() const { return _fd; }
    bool Write(std::span<const uint8_t> bytes);
    // Flushes, closes and renames; false when any step fails (the temporary is then removed).
    bool Commit();
    void Abandon();

private:
    int _fd = -1;
    std::string _tmp, _path;
};

// The whole content, or nullopt when the file is missing, not a regular file (a FIFO is never
// waited on), longer than maxBytes or unreadable.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, size_t maxBytes = SIZE_MAX);
std::optional<std::string> ReadTextFile(const std::string& path, size_t maxBytes = SIZE_MAX);

bool IsRegularFile(const std::string& path);

// Flushes a folder's entry table (after a rename or create in it).
bool SyncFolder(const std::string& folder);

// The folder part of a path ("." when there is none).
std::string FolderOf(const std::string& path);

}  // namespace pf
