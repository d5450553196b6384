#include "platform/device/open_url.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cctype>
#include <utility>

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace pf {
namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

#ifdef __EMSCRIPTEN__
// A page opens links in a new tab that cannot reach back into it.
EM_JS(int, openInNewTab, (const char* url),
      { return window.open(UTF8ToString(url), "_blank", "noopener") != undefined ? 1 : 0; });

bool spawnXdgOpen(const std::string& url) {
    openInNewTab(url.c_str());
    return true;
}
#else
// Double fork so that the browser launcher never becomes a zombie of ours and we never wait on it.
bool spawnXdgOpen(const std::string& url) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    char prog[] = "xdg-open";
    std::string arg = url;
    char* argv[] = {prog, arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, prog, &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    // Reap it without blocking the frame for long: xdg-open hands over and exits quickly, and a
    // late exit is reaped by the next call (or by init when we exit).
    int status = 0;
    waitpid(pid, &status, WNOHANG);
    while (waitpid(-1, &status, WNOHANG) > 0) {
    }
    return true;
}
#endif

UrlOpener& opener() {
    static UrlOpener o;
    return o;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
    size_t hostStart = 0;
    if (startsWithNoCase(url, "https://"))
        hostStart = 8;
    else if (startsWithNoCase(url, "http://"))
        hostStart = 7;
    else
        return false;
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;  // control characters and spaces
    }
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    const std::string_view host =
        url.substr(hostStart, hostEnd == std::string_view::npos ? url.npos : hostEnd - hostStart);
    if (host.empty() || host.front() == '-') return false;  // "-..." could read as an option
    return true;
}

bool OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) return false;
    if (opener()) return opener()(url);
    return spawnXdgOpen(url);
}

void SetUrlOpener(UrlOpener o) {
    opener() = std::move(o);
}

}  // namespace pf
