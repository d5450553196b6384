#include "platform/device/open_url.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace pf {
namespace {

// The opener captures a local vector, so it must be removed before the test returns.
TEST(OpenUrl, OnlyHttpLinksWithAHostReachTheOpener) {
    std::vector<std::string> opened;
    SetUrlOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    const char* good[] = {"https://example.com/app?id=1", "HTTP://example.com", "http://a.b:8080/x#y"};
    const char* bad[] = {"",
                         "file:///etc/passwd",
                         "javascript:alert(1)",
                         "https://",
                         "https:///path",
                         "https://-oProxyCommand=x",
                         "https://example.com/a b",
                         "https://example.com/\n;rm -rf /",
                         "ftp://example.com",
                         "example.com"};
    for (const char* u : good) EXPECT_TRUE(OpenURL(u)) << u;
    for (const char* u : bad) EXPECT_FALSE(OpenURL(u)) << u;
    // Counting the calls shows that refused links never reached the opener, not merely that
    // OpenURL returned false.
    EXPECT_EQ(opened.size(), std::size(good));
    SetUrlOpener(nullptr);
}

// The real launcher: xdg-open found on PATH gets the link as its one argument, with no shell in
// between, so shell syntax in a link stays text.
TEST(OpenUrl, SpawnsXdgOpenWithTheLinkAsOneArgument) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("slosh_xdg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path log = dir / "argv.txt";
    {
        // The inner scope closes the script before it is run; Linux refuses to execute a file
        // still open for writing. The script writes to a temporary name and renames it, so the log
        // appears only once complete.
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log.string()
               << ".tmp'\n"
               << "mv '" << log.string() << ".tmp' '" << log.string() << "'\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // Copied into a string, because the setenv call below may invalidate the pointer from getenv.
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", (dir.string() + ":" + savedPath).c_str(), 1);

    // If a shell read this link, the touch would create the file "pwned", which is checked for
    // below.
    const std::string url = "https://a.example/x?q=$(touch${IFS}" + (dir / "pwned").string() + ")&b=`id`;c|d";
    EXPECT_TRUE(OpenURL(url));
    // The script runs on its own time, so wait for its log, at most about 5000 x 2 ms = 10 s.
    for (int i = 0; i < 5000 && !std::filesystem::exists(log); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ::setenv("PATH", savedPath.c_str(), 1);
    std::ifstream in(log);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pf
