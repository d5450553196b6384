// Every shipped content, headless on a 1080 x 2400 phone after 4 s: the pictures differ from
// each other, show beads (fine detail) or, for a liquid look, a liquid's highlights, not a flat
// fill, and keep their highlights and
// backgrounds off full white (at most 1 % of the pixels with a channel at 254 or 255).
#include "contents/cont_setting.h"
#include "contents/content_json.h"
#include "contents/content_pack_list.h"
#include "platform/gfx/image.h"
#include "render/look_world.h"
#include "render/render_scene.h"
#include "support/test_gl.h"
#include "tools/thumbnails/picture_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Mean absolute difference per channel, 0..255.
double MeanDiff(const pf::Image& a, const pf::Image& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (i % 4 != 3) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / (double(a.width) * a.height * 3.0);
}

// Mean brightness step between horizontal neighbours: beads give edges everywhere, a flat
// background or a smooth gradient gives next to nothing.
double Detail(const pf::Image& img) {
    double sum = 0.0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x + 1 < img.width; ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(img.pixel(x, y)[c]) - int(img.pixel(x + 1, y)[c]));
    return sum / (double(img.width - 1) * img.height * 3.0);
}

// Share of the pixels with a channel at 254 or 255.
double ClippedShare(const pf::Image& img) {
    size_t clipped = 0;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4)
        if (img.rgba[i] >= 254 || img.rgba[i + 1] >= 254 || img.rgba[i + 2] >= 254) ++clipped;
    return double(clipped) / (double(img.width) * img.height);
}

TEST(ContentLooks, EveryContentLooksDistinctShowsBeadsAndDoesNotClip) {
    const std::vector<std::string> ids = ShippedContentIds();
    // A liquid look is one smooth body by design: only its rim, highlights and sparkle make
    // detail, far less than a crowd of beads, but still far more than a flat fill (~0.05).
    std::set<std::string> liquid;
    if (auto list = LoadBuiltinContentPackList())
        for (const ContSetting* cs : list->GetAllContSettings())
            if (cs->m_DrawMode != ContSetting::DrawMode::Beads) liquid.insert(cs->ID());
    ASSERT_GE(ids.size(), 2u);
    std::vector<pf::Image> small;
    const char* keep = std::getenv("SLOSH_LOOKS_DIR");  // set it to keep the pictures
    for (const std::string& id : ids) {
        LookWorld world(
            {.width = 1080, .height = 2400, .particles = 8192, .content = id, .es = TestWantsGles()});
        if (!world.hasRenderer()) GTEST_SKIP() << "no headless GL: " << world.error();
        world.Run(239);
        const pf::Image shot = world.Capture();
        ASSERT_EQ(shot.width, 1080);
        ASSERT_EQ(shot.height, 2400);
        if (keep) pf::SavePng(std::string(keep) + "/" + id + ".png", shot);
        // Detail is judged at full size, where a bead is a handful of pixels across.
        EXPECT_GT(Detail(thumbs::Crop(shot, 270, 600, 540, 1200)), liquid.count(id) ? 0.4 : 4.0)
            << id << " shows no beads";
        EXPECT_LE(ClippedShare(shot), 0.01) << id << " clips";
        small.push_back(thumbs::Downscale(shot, 270, 600));
    }
    for (size_t i = 0; i < small.size(); ++i)
        for (size_t j = i + 1; j < small.size(); ++j)
            EXPECT_GT(MeanDiff(small[i], small[j]), 6.0) << ids[i] << " and " << ids[j] << " look alike";
}

}  // namespace
