// Long-run behaviour of the real solver: filling, calm, taps, and abuse.
#include "fluid/fluid_test_world.h"

#include "contents/cont_setting.h"
#include "screen/gyro_m.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// A small content list: one record per placement pattern, three materials each.
std::shared_ptr<ContentPackList> PatternContents() {
    auto list = std::make_shared<ContentPackList>();
    PackClass pack;
    pack.PackID = "T";
    const std::pair<const char*, ContSetting::GenType> kinds[] = {
        {"Div", ContSetting::GenType::Div}, {"Mix", ContSetting::GenType::Mix}, {"Gra", ContSetting::GenType::Gra}};
    for (const auto& [id, g] : kinds) {
        auto cs = std::make_unique<ContSetting>();
        cs->SetID(id);
        cs->m_GenType = g;
        cs->m_UseMatCnt = 3;
        cs->m_MatList.resize(3);
        pack.ContentList.push_back({list->Adopt(std::move(cs))});
    }
    list->PackList.push_back(std::move(pack));
    return list;
}

struct FillCase {
    const char* content;
    int w, h;
};

class FillTest : public ::testing::TestWithParam<FillCase> {};

// From the generated ellipses the fluid spreads into the whole box within 4 s, for every pattern,
// in portrait and landscape.
TEST_P(FillTest, CoversTheBoxWithinFourSeconds) {
    const FillCase& k = GetParam();
    FluidWorldConfig c;
    c.width = k.w;
    c.height = k.h;
    c.content = k.content;
    c.contents = PatternContents();
    FluidTestWorld w(c);
    w.RunSeconds(4.0);
    const FluidSnapshotStats s = w.Stats();
    EXPECT_EQ(s.nan, 0);
    EXPECT_GE(s.coverage, 0.9f) << k.content << " " << k.w << "x" << k.h;
}

INSTANTIATE_TEST_SUITE_P(Patterns, FillTest,
                         ::testing::Values(FillCase{"Div", 1080, 2400}, FillCase{"Mix", 1080, 2400},
                                           FillCase{"Gra", 1080, 2400}, FillCase{"Div", 2400, 1080},
                                           FillCase{"Mix", 2400, 1080}, FillCase{"Gra", 2400, 1080}),
                         [](const auto& tp) {
                             return std::string(tp.param.content) + (tp.param.w < tp.param.h ? "Portrait" : "Landscape");
                         });

// Mean position of each material along the long axis.
std::vector<float> BandCentres(const std::vector<PtclDataStruct>& ps, bool landscape, int mats) {
    std::vector<double> sum(size_t(mats), 0.0);
    std::vector<int> cnt(size_t(mats), 0);
    for (const PtclDataStruct& p : ps) {
        if (p.matIdx < 0 || p.matIdx >= mats) continue;
        sum[size_t(p.matIdx)] += landscape ? p.pos.x : p.pos.y;
        ++cnt[size_t(p.matIdx)];
    }
    std::vector<float> out;
    for (int m = 0; m < mats; ++m) out.push_back(cnt[size_t(m)] ? float(sum[size_t(m)] / cnt[size_t(m)]) : 0.f);
    return out;
}

// Divided bands stay in order while the fluid settles: material 0 on top in portrait, on the left
// in landscape.
TEST(FluidBehaviour, DividedBandsStayInOrder) {
    for (const bool landscape : {false, true}) {
        FluidWorldConfig c;
        c.width = landscape ? 2400 : 1080;
        c.height = landscape ? 1080 : 2400;
        c.content = "Div";
        c.contents = PatternContents();
        FluidTestWorld w(c);
        w.RunSeconds(4.0);
        const std::vector<float> m = BandCentres(w.Particles(), landscape, 3);
        if (landscape) {
            EXPECT_LT(m[0], m[1]);
            EXPECT_LT(m[1], m[2]);
        } else {
            EXPECT_GT(m[0], m[1]);
            EXPECT_GT(m[1], m[2]);
        }
    }
}

// Left alone the fluid comes to rest: silent and slow after 6 s.
TEST(FluidBehaviour, CalmsDownWithoutInput) {
    FluidTestWorld w;
    w.RunSeconds(6.0);
    const FluidSnapshotStats s = w.Stats();
    EXPECT_EQ(s.nan, 0);
    EXPECT_LE(s.peak_sound, 0.3f);
    EXPECT_LT(s.mean_speed, 0.5f);  // units per second; a stirred fluid moves several units per second
}

float PeakOverFrames(FluidTestWorld& w, int frames) {
    float peak = 0.f;
    for (int i = 0; i < frames; ++i) {
        w.Run(1);
        for (float v : w.Sound()) peak = std::max(peak, v);
    }
    return peak;
}

// A tap's burst rings loudly; a finger resting on the glass stays gentle.
TEST(FluidBehaviour, TapRingsAndHeldFingerStaysGentle) {
    FluidTestWorld w;
    w.RunSeconds(6.0);
    PtclTchCtrler* t = w.scene.tch;
    t->TchEnd({0.f, 0.f}, 0.1f, 0.f);  // a tap at the centre
    const float tapPeak = PeakOverFrames(w, 5);
    EXPECT_GE(tapPeak, 5.f);
    EXPECT_LE(tapPeak, 20.f * 1.05f);

    w.RunSeconds(6.0);
    float heldPeak = 0.f;
    for (int i = 0; i < 60; ++i) {
        t->TchKeep({0.f, 0.f}, float(i) / 60.f);
        heldPeak = std::max(heldPeak, PeakOverFrames(w, 1));
    }
    EXPECT_LT(heldPeak, tapPeak * 0.5f);
    EXPECT_LT(heldPeak, 5.f);
}

bool AllInside(const std::vector<PtclDataStruct>& ps, pf::Vec2 half, int& nonFinite) {
    bool inside = true;
    for (const PtclDataStruct& p : ps) {
        const float v[] = {p.pos.x, p.pos.y, p.velocity.x, p.velocity.y};
        for (float f : v) nonFinite += std::isfinite(f) ? 0 : 1;
        if (!(std::fabs(p.pos.x) <= half.x && std::fabs(p.pos.y) <= half.y)) inside = false;
    }
    return inside;
}

// Abuse for 10,000 frames: a flow of ±1e5, 200 power-20 bursts a frame in the corners and on the
// walls, frame times of 0, 1e-6 and 10 s, and the screen flipping between sizes. Nothing may leave
// the grid's box or become non-finite.
TEST(FluidBehaviour, StaysBoundedUnderAbuse) {
    FluidTestWorld w;
    w.Run(1);
    FluidSPH* f = w.fluid();
    PtclTchCtrler* t = w.scene.tch;
    const float dts[] = {1.f / 60.f, 0.f, 1e-6f, 10.f, 1.f / 30.f, 0.025f};
    int badFrames = 0, nonFinite = 0;
    for (int frame = 0; frame < 10000; ++frame) {
        if (frame % 1000 == 500) {  // the screen flips
            const bool portrait = pf::Screen::width() < pf::Screen::height();
            pf::VirtualDevice::SetSize(portrait ? 2400 : 1080, portrait ? 1080 : 2400);
            w.Run(1);
        }
        const pf::Vec2 h = ScSizeM::SimAreaHalf;
        for (int i = 0; i < PtclTchCtrler::MAX_TCH_DATA_CNT; ++i) {
            const float sx = (i & 1) ? 1.f : -1.f, sy = (i & 2) ? 1.f : -1.f;
            const pf::Vec2 at = (i % 3 == 0) ? pf::Vec2(sx * h.x, sy * h.y) : pf::Vec2(sx * h.x, sy * h.y * 0.3f);
            t->AddData(at, 0.8f, 20.f);
        }
        // A flow of ±1e5: a jump of ±100 g, alternating every frame.
        pf::VirtualDevice::SetAcceleration({frame & 1 ? 100.f : -100.f, frame & 2 ? 100.f : -100.f, 0.f});
        w.scene.gyro->StopWhile(0);
        f->Step(dts[frame % 6], 1.f, frame % 2 == 0);
        if (frame % 50 == 0 || frame > 9990) {
            if (!AllInside(w.Particles(), ScSizeM::MaxSimAreaHalf, nonFinite)) ++badFrames;
        }
    }
    EXPECT_EQ(badFrames, 0);
    EXPECT_EQ(nonFinite, 0);
}

}  // namespace
