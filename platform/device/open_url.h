#pragma once
// Opening a link in the system's browser. Only absolute http and https links with a host are
// opened; anything else (other schemes, control characters, spaces, empty hosts) is refused.
// The link is handed to the opener as one argument, never through a shell.
#include <functional>
#include <string>
#include <string_view>

namespace pf {

bool IsOpenableUrl(std::string_view url);

// Returns true when the link was accepted and handed to the opener.
bool OpenURL(const std::string& url);

// The opener receives checked links. The default starts "xdg-open <url>" as a child process
// (argument vector, no shell) and does not wait for it. Tests and the virtual device replace it;
// nullptr restores the default.
using UrlOpener = std::function<bool(const std::string&)>;
void SetUrlOpener(UrlOpener opener);

}  // namespace pf
