/*
 * Resolves resource names to files by searching an ordered list of root folders, and loads or
 * lists what it finds. Both loaders go through Find, which checks the name and then walks Roots().
 * The roots sit in one shared slot, filled by SetRoots or, failing that, from DefaultRoots on
 * first use. Folder contents are not cached, so a lookup sees the disk as it is at that moment.
 */
#include "platform/storage/resources.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/storage/file_io.h"

#ifndef SLOSH_ASSETS_DIR
#define SLOSH_ASSETS_DIR "assets"
#endif
#ifndef SLOSH_GENERATED_ASSETS_DIR
#define SLOSH_GENERATED_ASSETS_DIR "generated/assets"
#endif

namespace pf {
namespace {

// An empty optional means no roots were chosen yet; an empty vector is a choice of no roots and
// does not bring the defaults back.
std::optional<std::vector<std::string>>& rootsSlot() {
    static std::optional<std::vector<std::string>> roots;
    return roots;
}

std::vector<std::string> splitPath(std::string_view list) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string_view::npos) end = list.size();
        // Empty parts are dropped: "a::b:" gives "a" and "b".
        if (end > start) out.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// File names in a folder, sorted; empty when the folder is missing.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n.empty() || n[0] == '.') continue;  // hidden files and the folder links
        if (IsRegularFile(folder + "/" + n)) names.push_back(n);
    }
    ::closedir(d);
    // readdir promises no order; sorting makes the match Find picks the same on every machine.
    std::sort(names.begin(), names.end());
    return names;
}

// Cuts at the first dot, so "a.b.json" becomes "a".
std::string stemOf(const std::string& file) {
    const size_t dot = file.find('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

}  // namespace

bool Resources::IsSafeName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // With <= a trailing slash still yields a last, empty segment: for "a/" start reaches 2, the
    // size, and the name is refused.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view seg = name.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = end + 1;
    }
    return true;
}

std::vector<std::string> Resources::DefaultRoots() {
    // An empty variable counts as unset, but ":" gives an empty list with no fallback.
    if (const char* env = std::getenv("SLOSH_ASSET_PATH"); env && *env) return splitPath(env);
    // An installed program (bin/slosh) finds its assets in share/slosh beside bin, whatever the
    // prefix; a program in a build tree uses the build's and the checkout's.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two parent steps drop the program name and its folder: /opt/x/bin/slosh leads to
        // /opt/x/share/slosh.
        const std::filesystem::path share = exe.parent_path().parent_path() / "share" / "slosh";
        if (std::filesystem::is_directory(share / "assets", ec))
            return {(share / "generated").string(), (share / "assets").string()};
    }
    return {SLOSH_GENERATED_ASSETS_DIR, SLOSH_ASSETS_DIR};
}

void Resources::SetRoots(std::vector<std::string> roots) {
    rootsSlot() = std::move(roots);
}

const std::vector<std::string>& Resources::Roots() {
    auto& slot = rootsSlot();
    if (!slot) slot = DefaultRoots();
    return *slot;
}

std::optional<std::string> Resources::Find(std::string_view name) {
    if (!IsSafeName(name)) return std::nullopt;
    const std::string n(name);
    const size_t slash = n.rfind('/');
    const std::string sub = slash == std::string::npos ? "" : n.substr(0, slash);
    const std::string base = slash == std::string::npos ? n : n.substr(slash + 1);
    for (const std::string& root : Roots()) {
        const std::string exact = root + "/" + n;
        if (IsRegularFile(exact)) return exact;
        const std::string folder = sub.empty() ? root : root + "/" + sub;
        for (const std::string& file : filesIn(folder)) {
            // For base "Pack01", "Pack01.json" matches; "Pack012.json" fails on the dot test and
            // "Pack01." on the length test. Root order comes first: an extended name here beats an
            // exact one in a later root.
            if (file.size() > base.size() + 1 && file.compare(0, base.size(), base) == 0 &&
                file[base.size()] == '.')
                return folder + "/" + file;
        }
    }
    return std::nullopt;
}

// Only the first match is tried; if reading it fails, later roots are not searched.
std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view name, size_t maxBytes) {
    const auto path = Find(name);
    return path ? ReadFile(*path, maxBytes) : std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view name, size_t maxBytes) {
    const auto path = Find(name);
    return path ? ReadTextFile(*path, maxBytes) : std::nullopt;
}

std::vector<std::string> Resources::List(std::string_view folder) {
    std::vector<std::string> out;
    // IsSafeName refuses "", which here means the top level, so it is let through first.
    if (!folder.empty() && !IsSafeName(folder)) return out;
    const std::string f(folder);
    for (const std::string& root : Roots()) {
        for (const std::string& file : filesIn(f.empty() ? root : root + "/" + f))
            out.push_back(f.empty() ? stemOf(file) : f + "/" + stemOf(file));
    }
    std::sort(out.begin(), out.end());
    // unique removes only neighbours, so it relies on the sort above; "A.png" and "A.json" become
    // one "A".
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace pf
