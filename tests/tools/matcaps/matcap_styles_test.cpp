// The matcap textures as a bead shows them: a bead only ever samples the disc inside about
// 0.86 of the radius, and at a few pixels across little more than its halves still read.
#include "tools/matcaps/matcap_styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr int kSize = 256;

pf::Image RenderNamed(const std::string& name) {
    for (const matcaps::Output& o : matcaps::AllOutputs())
        if (o.name == name) return matcaps::Render(*o.style, o.soft, kSize);
    ADD_FAILURE() << "no matcap " << name;
    return pf::Image::Filled(kSize, kSize, 0, 0, 0);
}

float Luma(const pf::Image& img, int x, int y) {
    const uint8_t* p = img.pixel(x, y);
    return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
}

// Mean luma of a band of the disc a bead samples, between heights y0 > y1 (sphere units, up).
float BandLuma(const pf::Image& img, float y0, float y1) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float px = (x + 0.5f) / kSize * 2 - 1, py = 1 - (y + 0.5f) / kSize * 2;
            if (py > y0 || py < y1 || px * px + py * py > 0.86f * 0.86f) continue;
            sum += Luma(img, x, y), ++n;
        }
    return n ? float(sum / n) : 0.f;
}

TEST(MatcapStyles, ChromeShowsAFloorBelowTheHorizon) {
    // Chrome on a dark background needs a lit lower half, or a bead reads as a crescent.
    for (const char* name : {"matcap_metallic", "matcap_metallic_soft"}) {
        const pf::Image img = RenderNamed(name);
        const float upper = BandLuma(img, 0.8f, 0.1f);
        const float belowHorizon = BandLuma(img, -0.1f, -0.3f), floor = BandLuma(img, -0.55f, -0.8f);
        EXPECT_GT(floor, 0.45f * upper) << name << ": the lower half is as dark as the background";
        // The floor brightens towards the viewer, so the horizon stays a darker line.
        EXPECT_GT(floor, belowHorizon + 10.f) << name;
    }
}

}  // namespace
