#include "platform/device/open_url.h"

#include <gtest/gtest.h>

#include <vector>

namespace pf {
namespace {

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
    EXPECT_EQ(opened.size(), std::size(good));
    SetUrlOpener(nullptr);
}

}  // namespace
}  // namespace pf
