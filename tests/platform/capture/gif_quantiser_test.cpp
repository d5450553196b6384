// Frame-to-frame mapping onto a clip's palette: what stays, what is redrawn, which entries are
// never used. The GIF encoder writes every index equal to the frame before as transparent, so a
// pixel that flickers between indices costs as much as one that really moved.
#include "platform/capture/gif_quantiser.h"

#include <gtest/gtest.h>

#include <vector>

namespace pf {
namespace {

constexpr int W = 16, H = 8, TOLERANCE = 32;

// Greys in steps of 16, and a fully transparent entry at index 0 that must never be chosen.
std::vector<uint32_t> GreyPalette() {
    std::vector<uint32_t> p{0x0000ff00u};
    for (uint32_t v = 0; v < 256; v += 16) p.push_back(0xff000000u | v << 16 | v << 8 | v);
    return p;
}

std::vector<uint8_t> Flat(int r, int g, int b) {
    std::vector<uint8_t> rgba(size_t(W) * H * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = uint8_t(r);
        rgba[i + 1] = uint8_t(g);
        rgba[i + 2] = uint8_t(b);
        rgba[i + 3] = 255;
    }
    return rgba;
}

std::vector<uint8_t> Map(GifQuantiser& q, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out(size_t(W) * H);
    q.Map(rgba.data(), W, H, out.data(), W);
    return out;
}

TEST(GifQuantiserTest, SmallDriftStaysAndLargeChangesAreRedrawn) {
    const std::vector<uint32_t> palette = GreyPalette();
    struct Case {
        const char* what;
        int grey;  // the second frame, after a first one of grey 100
        bool redrawn;
    };
    const Case cases[] = {
        {"the same colour", 100, false},
        {"drift inside the tolerance", 100 + TOLERANCE, false},
        {"a change just past it", 100 + TOLERANCE + 1, true},
        {"a dark bead passing", 10, true},
    };
    for (const Case& c : cases) {
        GifQuantiser q(palette.data(), int(palette.size()), TOLERANCE);
        const std::vector<uint8_t> first = Map(q, Flat(100, 100, 100));
        const std::vector<uint8_t> second = Map(q, Flat(c.grey, c.grey, c.grey));
        EXPECT_EQ(first != second, c.redrawn) << c.what;
        for (uint8_t i : second) ASSERT_NE(i, 0) << c.what << ": the transparent entry was used";
    }
}

TEST(GifQuantiserTest, DriftIsMeasuredFromWhenThePixelWasLastDrawn) {
    // Steps each inside the tolerance add up: the pixel is redrawn once they pass it, not never.
    const std::vector<uint32_t> palette = GreyPalette();
    GifQuantiser q(palette.data(), int(palette.size()), TOLERANCE);
    const std::vector<uint8_t> start = Map(q, Flat(40, 40, 40));
    EXPECT_EQ(Map(q, Flat(60, 60, 60)), start);
    EXPECT_EQ(Map(q, Flat(72, 72, 72)), start);
    const std::vector<uint8_t> later = Map(q, Flat(80, 80, 80));
    EXPECT_NE(later, start);
    // A redrawn grey is dithered between its two nearest greys, never further.
    for (uint8_t i : later) {
        const uint32_t v = palette[i] & 0xff;
        EXPECT_GE(v, 64u);
        EXPECT_LE(v, 96u);
    }
}

}  // namespace
}  // namespace pf
