/*
 * Resolves the data folder on demand and caches the answer in one process-wide State. SetPath
 * stores an override and drops the cached text, Path fills it again from the override or from
 * DefaultPath, and File runs Ensure before joining a name to the folder.
 */
#include "platform/storage/data_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

namespace pf {
namespace {

struct State {
    std::optional<std::string> path;  // set by the program; otherwise the default
    std::string resolved;
    uint64_t generation = 0;
};

State& S() {
    static State s;
    return s;
}

std::string homeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

bool isFolder(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void DataFolder::SetPath(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    State& s = S();
    if (path.empty())
        s.path.reset();
    else
        s.path = std::move(path);
    // Path resolves again on its next call; a reference it returned earlier names this same string
    // and so changes too.
    s.resolved.clear();
    ++s.generation;
}

std::string DataFolder::DefaultPath() {
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') return std::string(x) + "/slosh";
    return homeFolder() + "/.local/share/slosh";
}

const std::string& DataFolder::Path() {
    State& s = S();
    // Empty means not resolved yet, so later changes to the environment go unnoticed until the
    // next SetPath.
    if (s.resolved.empty()) s.resolved = s.path ? *s.path : DefaultPath();
    return s.resolved;
}

bool DataFolder::Ensure() {
    return MakeFolders(Path());
}

std::string DataFolder::File(std::string_view name) {
    Ensure();
    std::string p = Path();
    p += '/';
    p += name;
    return p;
}

uint64_t DataFolder::generation() {
    return S().generation;
}

bool MakeFolders(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    if (isFolder(path)) return true;
    // For "/a/b" this makes "/a" at i = 2 and "/a/b" at i = 4; starting at 1 skips the empty
    // prefix before a leading slash.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also reported for a plain file of that name, so the last word is whether a folder
    // is there.
    return isFolder(path);
}

}  // namespace pf
