#include "ui/menu_icons.h"

#include <gtest/gtest.h>

namespace {

int OpaquePixels(const pf::Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) n += img.pixel(x, y)[3] > 128 ? 1 : 0;
    return n;
}

// Every icon a button can carry draws a shape: not nothing, and not the whole square.
TEST(MenuIcons, EveryIconDrawsAShape) {
    constexpr int kSize = 48;
    for (int i = 0; i < static_cast<int>(MenuIcon::Count); ++i) {
        const pf::Image img = RasterizeMenuIcon(static_cast<MenuIcon>(i), kSize);
        ASSERT_EQ(img.width, kSize) << "icon " << i;
        const int opaque = OpaquePixels(img);
        EXPECT_GT(opaque, kSize * kSize / 50) << "icon " << i;
        EXPECT_LT(opaque, kSize * kSize / 2) << "icon " << i;
    }
}

}  // namespace
