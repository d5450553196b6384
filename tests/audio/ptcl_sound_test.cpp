// The fluid's rings: what one completed readback decides, and the readback itself.
#include "audio/ptcl_sound.h"
#include "fluid/fluid_sph.h"
#include "platform/compute/compute_device.h"
#include "platform/compute/gpu_buffer.h"
#include "sound_fixture.h"

#include <random>

namespace {

TEST(PtclSoundDecide, EdgeCases) {
    struct Case {
        const char* name;
        float base, peak, draw;
        int n;
        // Intensity is (peak - 0.3) / 19.7, so 10.15 gives 0.5. Pitch falls from 1 to 0.6 with it
        // and volume rises from 0.0001 to 0.1. With a base of 3 a higher peak counts as 1, hence
        // 0.7 / 19.7 = 0.03553.
        float intensity, count, volume, pitch;
    };
    // dt = 0 keeps the base where the case puts it.
    const Case cases[] = {
        {"splash after calm: exactly one ring", 1.f, 10.15f, 0.9f, 1, 0.5f, 1.f, 0.05005f, 0.8f},
        {"small rise, the draw hits", 0.45f, 0.5f, 0.2f, 1, 0.01015f, 0.29949f, 0.0011146f, 0.99594f},
        {"small rise, the draw misses", 0.45f, 0.5f, 0.4f, 0, 0.01015f, 0.29949f, 0.f, 1.f},
        {"agitated: the peak is capped", 3.f, 5.f, 0.1f, 1, 0.03553f, 0.27411f, 0.001825f, 0.98579f},
        {"agitated and violent: still capped", 3.f, 20.f, 0.5f, 0, 0.03553f, 0.27411f, 0.f, 1.f},
        {"violent after calm", 0.f, 20.f, 0.9f, 1, 1.f, 1.f, 0.1f, 0.6f},
        {"rising slowly, no jump rule", 1.8f, 2.f, 0.9f, 1, 0.086294f, 1.045685f, 0.0087208f, 0.965482f},
        {"calm", 0.f, 0.3f, 0.f, 0, 0.f, 0.f, 0.f, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtclSound s;
        s.SetBaseVal(c.base);
        const PtclSound::Rings r = s.Decide(c.peak, 0.f, c.draw);
        // The whole part of count is certain and the fraction is the chance of one more ring:
        // 0.299 rings for a draw of 0.2 but not for 0.4, and 1.046 with a draw of 0.9 stays at
        // one.
        EXPECT_EQ(r.n, c.n);
        EXPECT_NEAR(r.intensity, c.intensity, 1e-4f);
        EXPECT_NEAR(r.count, c.count, 1e-4f);
        // Without a ring the volume and pitch are not used, so they are not compared.
        if (r.n > 0) {
            EXPECT_NEAR(r.volume, c.volume, 1e-6f);
            EXPECT_NEAR(r.pitch, c.pitch, 1e-4f);
        }
    }
}

TEST(PtclSoundDecide, BaseFollowsATenthPerFrame) {
    PtclSound s;
    // At 60 frames per second the base moves a tenth of the way to the peak: from 0 towards 0.3
    // that is 0.03.
    s.Decide(0.3f, 1.f / 60.f, 0.f);
    EXPECT_NEAR(s.baseVal(), 0.03f, 1e-6f) << "moves even when silent";
    s.Decide(10.f, 1.f, 0.f);
    EXPECT_FLOAT_EQ(s.baseVal(), 10.f) << "a long frame catches up fully, never overshoots";
    // The base carries over from frame to frame, so a NaN let in once would spoil every later
    // decision.
    s.Decide(std::nanf(""), 1.f / 60.f, 0.f);
    EXPECT_FLOAT_EQ(s.baseVal(), 10.f) << "a broken value changes nothing";
}

TEST(PtclSoundDecide, RingsPerSecondDoNotFollowTheFrameRate) {
    // 20 s of the same motion at 30, 60 and 120 frames a second. Agitated fluid rings less than once
    // a frame; a violent stir out of calm (never counted as agitated here) several times a frame,
    // where cutting the fraction off would ring less the more often it is cut.
    struct Case {
        const char* name;
        float base, peak, threshold;
    };
    const Case cases[] = {{"agitated, sparse", 3.f, 5.f, 2.f}, {"violent, many a frame", 0.f, 15.f, 100.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double rate[3] = {};
        const int hz[3] = {30, 60, 120};
        for (int k = 0; k < 3; ++k) {
            PtclSound s;
            s.m_Threshold = c.threshold;
            s.SetBaseVal(c.base);
            std::mt19937 rng(7);
            std::uniform_real_distribution<float> u(0.f, 1.f);
            int rings = 0;
            for (int f = 0; f < 20 * hz[k]; ++f)
                rings += s.Decide(c.peak, 1.f / hz[k], u(rng), 60.f / hz[k]).n;
            rate[k] = rings / 20.0;
        }
        EXPECT_GT(rate[1], 5.0);
        EXPECT_NEAR(rate[0] / rate[1], 1.0, 0.12);
        EXPECT_NEAR(rate[2] / rate[1], 1.0, 0.12);
    }
}

TEST(PtclSoundDecide, ARiseOverSeveralFramesIsOneSplash) {
    // A finger starting to drag: the peak climbs for 12 frames while the base lags behind, so every
    // frame is a jump out of calm. It rings as one splash, then at the ordinary rate.
    PtclSound s;
    int splashes = 0;
    for (int f = 0; f < 12; ++f) {
        const PtclSound::Rings r = s.Decide(0.4f + 0.15f * float(f), 1.f / 60.f, 0.99f);
        splashes += r.count == 1.f && r.n == 1;
    }
    EXPECT_LE(splashes, 2);
    EXPECT_GE(splashes, 1);
}

TEST(PtclSoundDecide, StrongerMotionStepsDownTheScale) {
    struct Case {
        float pitch;
        int scaleSize, steps;
    };
    // 0.6 is 8.8 semitones down: 3.7 steps of a five-note scale, 5.1 of a seven-note one.
    const Case cases[] = {{1.f, 5, 0}, {0.95f, 5, 0}, {0.8f, 5, 2}, {0.6f, 5, 4}, {0.6f, 7, 5}, {0.6f, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PtclSound::StepsDown(c.pitch, c.scaleSize), c.steps) << c.pitch << " " << c.scaleSize;
}

class PtclSoundSceneTest : public SoundSceneTest {
protected:
    void TearDown() override {
        // The event is static and outlives the scene, so its subscribers are dropped before the
        // next test.
        FluidSPH::EvtMakeSE.Reset();
        SoundSceneTest::TearDown();
    }
};

TEST_F(PtclSoundSceneTest, ReadbackPlaysRingsWhereTheFluidWasStruck) {
    PtclSound* ps = Build().ptclSound;
    ps->m_Threshold = 100.f;  // never agitated: every splash is one out of calm
    Frame(1);                 // the frame time the readback completes in
    pf::GpuBuffer buf(64, 4);
    std::vector<float> values(64, 0.1f);
    values[17] = 10.f;
    buf.SetData(values);
    FluidSPH::EvtMakeSE.Invoke(buf);
    EXPECT_EQ(ps->readbacksRequested(), 1);
    EXPECT_EQ(ActiveSoundObjects(), 0) << "nothing before the data is back";
    pf::ComputeDevice::PumpReadbacks();
    EXPECT_EQ(ActiveSoundObjects(), 1) << "one ring for a splash out of calm, however long the frame";

    // Effects nearly off: no readback at all, and the base value stays.
    SoundM::ST()->SetVolSE(0.005f);
    const float base = ps->baseVal();
    FluidSPH::EvtMakeSE.Invoke(buf);
    pf::ComputeDevice::PumpReadbacks();
    EXPECT_EQ(ps->readbacksRequested(), 1);
    EXPECT_EQ(ps->baseVal(), base);

    // Without the solver there are no positions: the ring sounds in the middle. With them, it
    // sounds where the loudest particle is.
    SoundM::ST()->SetVolSE(1.f);
    ps->SetBaseVal(0.f);
    std::vector<pf::Vec2> pos(64, pf::Vec2(0.f));
    pos[17] = {-12.f, 3.f};
    ps->OnReadback(values, pos, 1.f / 60.f);
    const auto srcs = Sources();
    ASSERT_FALSE(srcs.empty());
    EXPECT_NEAR(srcs.back()->panStereo(), -12.f * 0.05f * 0.98f, 1e-5f);

    ps->gameObject()->SetActive(false);
    FluidSPH::EvtMakeSE.Invoke(buf);
    EXPECT_EQ(ps->readbacksRequested(), 1) << "unsubscribed while disabled";
}

}  // namespace
