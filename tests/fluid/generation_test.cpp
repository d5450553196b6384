#include "fluid/ptcl_generator.h"

#include "fluid/fluid_hooks.h"
#include "fluid/fluid_test_world.h"
#include "platform/scene/random.h"
#include "screen/gyro_m.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Makes one material per weight and keeps m_UseMatCnt equal to the list length. The two m_GenRate
// fields differ: on the setting it is the gradation's dither range, on a material it is the
// weight.
ContSetting Content(ContSetting::GenType g, std::vector<int> weights, float genRate = 0.5f) {
    ContSetting c;
    c.m_GenType = g;
    c.m_GenRate = genRate;
    c.m_UseMatCnt = int(weights.size());
    for (int wgt : weights) {
        ContSetting::PtclMat m;
        m.m_GenRate = wgt;
        c.m_MatList.push_back(m);
    }
    return c;
}

// Reseeds before each fill, so the draws do not depend on which tests ran earlier. h holds half
// extents, and the caller must swap them itself for landscape.
std::vector<PtclDataStruct> Fill(const ContSetting& c, pf::Vec2 h, bool landscape, int n = 20000) {
    pf::Random::SetSeed(7);
    std::vector<PtclDataStruct> v(static_cast<size_t>(n));
    PtclGenerator::FillPtcls(c, h, landscape, v);
    return v;
}

const pf::Vec2 kPortrait{8.4f, 18.7f};

TEST(PtclGenerator, EveryParticleStartsAtRestInsideTheBox) {
    for (auto g : {ContSetting::GenType::Div, ContSetting::GenType::Mix, ContSetting::GenType::Gra}) {
        for (bool landscape : {false, true}) {
            const pf::Vec2 h = landscape ? pf::Vec2(kPortrait.y, kPortrait.x) : kPortrait;
            const auto v = Fill(Content(g, {1, 2, 3}), h, landscape);
            for (size_t i = 0; i < v.size(); ++i) {
                const PtclDataStruct& p = v[i];
                ASSERT_EQ(p.ptclIdx, i);
                // With the portrait box this allows |x| up to 7.98 and |y| up to 17.765.
                ASSERT_LE(std::fabs(p.pos.x), h.x * 0.95f);
                ASSERT_LE(std::fabs(p.pos.y), h.y * 0.95f);
                ASSERT_EQ(p.velocity, pf::Vec2(0.f));
                ASSERT_GE(p.matIdx, 0);
                ASSERT_LT(p.matIdx, 3);
                ASSERT_GE(p.size, 0.0525f - 1e-6f);
                ASSERT_LE(p.size, 0.225f + 1e-6f);
                ASSERT_NEAR(glm::length(pf::Vec4(p.quaternion)), 1.f, 1e-4f);
            }
        }
    }
}

TEST(PtclGenerator, DividedBandsInPortrait) {
    const auto v = Fill(Content(ContSetting::GenType::Div, {1, 1, 1}), kPortrait, false);
    const float f = kPortrait.y / 3.f;
    // Here f is about 6.23, so the outer centres lie at about ±10.60 and each band reaches 4.86
    // from its centre. Band 0 then ends near 5.74 and band 1 near 4.86, which leaves a gap between
    // them.
    const float centre[3] = {2.f * f * 0.85f, 0.f, -2.f * f * 0.85f};  // material 0 on top
    for (const PtclDataStruct& p : v) {
        ASSERT_LE(std::fabs(p.pos.y - centre[p.matIdx]), f * 0.78f + 1e-4f);
    }
    const auto one = Fill(Content(ContSetting::GenType::Div, {1}), kPortrait, false);
    float maxY = 0.f;
    for (const PtclDataStruct& p : one) maxY = std::max(maxY, std::fabs(p.pos.y));
    EXPECT_GT(maxY, kPortrait.y * 0.7f);  // one ellipse over 78 % of the box
}

TEST(PtclGenerator, MixedWeightsSetTheShares) {
    const auto v = Fill(Content(ContSetting::GenType::Mix, {1, 3}), kPortrait, false);
    int zero = 0;
    for (const PtclDataStruct& p : v) zero += p.matIdx == 0;
    // Weights 1 and 3 give 1 / (1 + 3) = 0.25. Over 20000 random draws the standard deviation is
    // about 0.003, so 0.02 leaves ample room for chance.
    EXPECT_NEAR(double(zero) / double(v.size()), 0.25, 0.02);
}

TEST(PtclGenerator, GradationRunsFromTopAndDithersOnlyWithARange) {
    // Sharp borders: material 0 lies at the top in portrait and on the right in landscape (the
    // long axis), each band a clean slice.
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        const pf::Vec2 h = landscape ? pf::Vec2(kPortrait.y, kPortrait.x) : kPortrait;
        const int axis = landscape ? 0 : 1;
        const auto sharp = Fill(Content(ContSetting::GenType::Gra, {1, 1, 1}, 0.f), h, landscape);
        float min0 = 1e9f, max2 = -1e9f;
        for (const PtclDataStruct& p : sharp) {
            if (p.matIdx == 0) min0 = std::min(min0, p.pos[axis]);
            if (p.matIdx == 2) max2 = std::max(max2, p.pos[axis]);
        }
        EXPECT_GT(min0, 0.f);
        EXPECT_LT(max2, 0.f);
    }
    const auto sharp = Fill(Content(ContSetting::GenType::Gra, {1, 1, 1}, 0.f), kPortrait, false);
    float minY0 = 1e9f;
    for (const PtclDataStruct& p : sharp)
        if (p.matIdx == 0) minY0 = std::min(minY0, p.pos.y);
    // With 0.5 the bands overlap near their borders.
    const auto soft = Fill(Content(ContSetting::GenType::Gra, {1, 1, 1}, 0.5f), kPortrait, false);
    float minY0s = 1e9f;
    for (const PtclDataStruct& p : soft)
        if (p.matIdx == 0) minY0s = std::min(minY0s, p.pos.y);
    EXPECT_LT(minY0s, minY0);
}

TEST(PtclGenerator, GradationIndexStaysInRange) {
    pf::Random::SetSeed(3);
    for (int matCnt : {1, 2, 7}) {
        for (float range : {0.f, 0.5f, 2.f}) {
            // Covers both ends of 0..1, values outside it and NaN. Each is repeated because a
            // range above 0 brings in random draws, and the result must be a valid material index
            // every time.
            for (float val : {0.f, 0.001f, 0.5f, 0.999f, 1.f, -0.5f, 1.5f, NAN}) {
                for (int rep = 0; rep < 20; ++rep) {
                    const int k = PtclGenerator::calcGradationMatIdx(val, matCnt, range);
                    ASSERT_GE(k, 0);
                    ASSERT_LT(k, matCnt);
                }
            }
        }
    }
}

TEST(PtclGenerator, ContentWithoutMaterialsStillGenerates) {
    ContSetting empty;
    empty.m_UseMatCnt = 0;
    for (auto g : {ContSetting::GenType::Div, ContSetting::GenType::Mix, ContSetting::GenType::Gra}) {
        empty.m_GenType = g;
        const auto v = Fill(empty, kPortrait, false, 1000);
        for (const PtclDataStruct& p : v) ASSERT_EQ(p.matIdx, 0);
    }
    // Here materials exist but their weights add up to 0, so there are no shares to draw from and
    // index 0 is the expected fallback.
    ContSetting zeroWeights = Content(ContSetting::GenType::Mix, {0, 0});
    for (const PtclDataStruct& p : Fill(zeroWeights, kPortrait, false, 1000)) ASSERT_EQ(p.matIdx, 0);
}

// Runs in a child process: exits 0 when every particle got one of the three materials.
void GenerateHugeWeightsUnderLimits() {
    const rlimit cpu{20, 20};
    setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Left out under the address and thread sanitizers, which reserve far more address space than
    // this for their own bookkeeping.
    const rlimit mem{rlim_t(512) << 20, rlim_t(512) << 20};  // address space, 512 MiB
    setrlimit(RLIMIT_AS, &mem);
#endif
    for (auto g : {ContSetting::GenType::Mix, ContSetting::GenType::Gra}) {
        // Three weights of INT_MAX add up to 6442450941, which does not fit in a 32-bit int.
        const auto v = Fill(Content(g, {INT_MAX, INT_MAX, INT_MAX}), kPortrait, false, 4096);
        for (const PtclDataStruct& p : v)
            if (p.matIdx < 0 || p.matIdx > 2) std::exit(2);
    }
    // EXPECT_EXIT needs the process to exit by itself; merely returning from here would count as a
    // failure.
    std::exit(0);
}

// Any authored weight costs the same: a record with the largest weights generates within a small
// memory and time budget (a child process under limits; a list with an entry per unit of weight
// needs gigabytes and tens of seconds there), and weights keep their meaning up to the clamp.
TEST(PtclGenerator, HugeWeightsGenerateInBoundedTimeAndMemory) {
    // The child is a fresh run of this program, not a fork: a fork copies no compute worker of the
    // tests before, and its exit would wait for them for ever.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(GenerateHugeWeightsUnderLimits(), ::testing::ExitedWithCode(0), "");

    struct Case {
        std::vector<int> weights;
        double share0;  // expected share of material 0
    };
    const Case cases[] = {
        {{INT_MAX, INT_MAX}, 0.5},  // equal however large
        {{INT_MAX, 1}, 1.0},        // clamped to 10000 : 1
        {{-5, 1}, 0.0},             // a negative weight counts as 0
        {{1, 0, 3}, 0.25},          // a zero weight in the middle is skipped
    };
    for (const Case& k : cases) {
        const auto v = Fill(Content(ContSetting::GenType::Mix, k.weights), kPortrait, false);
        int zero = 0;
        for (const PtclDataStruct& p : v) zero += p.matIdx == 0;
        EXPECT_NEAR(double(zero) / double(v.size()), k.share0, 0.02) << k.weights[0] << " " << k.weights[1];
        for (const PtclDataStruct& p : v)
            if (k.weights.size() == 3) {
                ASSERT_NE(p.matIdx, 1);
            }
    }
}

// The colour pass gives the particles of a content without materials a visible colour.
TEST(PtclGenerator, ContentWithoutMaterialsIsDrawn) {
    // Two ways to lack materials: a count of 0 with two entries in the list, and a count of 3 with
    // an empty list.
    for (int useMatCnt : {0, 3}) {
        auto list = std::make_shared<ContentPackList>();
        PackClass pack;
        pack.PackID = "T";
        auto cs = std::make_unique<ContSetting>();
        cs->SetID("Bare");
        cs->m_UseMatCnt = useMatCnt;
        if (useMatCnt == 0) cs->m_MatList.resize(2);
        pack.ContentList.push_back({list->Adopt(std::move(cs))});
        list->PackList.push_back(std::move(pack));
        FluidWorldConfig c;
        c.contents = list;
        c.content = "Bare";
        FluidTestWorld w(c);
        w.Run(3);
        int invisible = 0;
        // Written as "not above 0", so a NaN alpha counts as invisible too.
        for (const PtclDataStruct& p : w.Particles()) invisible += p.finalCol.w > 0.f ? 0 : 1;
        EXPECT_EQ(invisible, 0) << "m_UseMatCnt " << useMatCnt;
    }
}

TEST(PtclGenerator, GenerationHoldsTheSensorsAndAsksForAQualityPause) {
    FluidTestWorld w;
    w.Run(100);
    float asked = 0.f;
    // Added after the 100 frames, so a request made while the scene starts up does not reach
    // asked.
    FluidHooks::EvtQualityCancel.Add([&](float s) { asked = s; });
    PtclGenerator::GeneratePtcl();
    EXPECT_EQ(w.scene.gyro->avoidCnt(), 30);
    EXPECT_EQ(asked, 5.f);
    // The handler refers to the local variable asked, and the world's destructor does not clear
    // this event, so it must be removed before the test returns. The checks above are EXPECT
    // rather than ASSERT, so a failure still gets here.
    FluidHooks::EvtQualityCancel.Reset();
}

}  // namespace
