#include "fluid/fluid_test_world.h"

#include "platform/scene/application.h"

#include <gtest/gtest.h>

namespace {

TEST(FluidSPH, SubStepPlanFollowsTheFrameTime) {
    FluidTestWorld w;
    struct Case {
        float dt;
        int iterations;
        float sub;
    };
    const Case cases[] = {
        {1.f / 60.f, 4, 0.005f}, {1.f / 30.f, 8, 0.005f}, {0.025f, 8, 0.00375f},
        {0.f, 4, 0.f},           {-1.f, 4, 0.f},
    };
    for (const Case& k : cases) {
        const FluidSPH::StepPlan p = w.fluid()->PlanFrame(k.dt);
        EXPECT_EQ(p.iterations, k.iterations) << k.dt;
        EXPECT_NEAR(p.deltaTime, k.sub, 1e-6f) << k.dt;
    }
    // Long frames and stalls: the same simulated time as 8 sub-steps of at most 0.025 s, cut into
    // stable sub-steps, 16 at most; past that the fluid runs slower.
    const float stable = w.fluid()->StableSubStep();
    ASSERT_GT(stable, 0.005f);  // 60 frames a second keep their plan
    ASSERT_LT(stable, 0.025f);
    for (float dt : {0.1f, 1.f / 6.f, 1.f, 2.f, 10.f}) {
        const FluidSPH::StepPlan p = w.fluid()->PlanFrame(dt);
        const float sim = std::min(0.2f, dt * 1.2f);
        EXPECT_LE(p.deltaTime, stable) << dt;
        EXPECT_GE(p.iterations, 8) << dt;
        EXPECT_LE(p.iterations, 16) << dt;
        EXPECT_NEAR(float(p.iterations) * p.deltaTime, std::min(sim, 16.f * stable), 1e-5f) << dt;
    }
    EXPECT_NEAR(w.fluid()->DensityCoef(), 6.0644288f, 1e-4f);
    EXPECT_NEAR(w.fluid()->GradPressureCoef(), -9.824376f, 1e-4f);
    EXPECT_NEAR(w.fluid()->LapViscosityCoef(), 2.1831946f, 1e-4f);
}

TEST(FluidSPH, NothingRunsBelowTimeScaleTenth) {
    FluidTestWorld w;
    w.Run(2);
    int makeSE = 0;
    FluidSPH::EvtMakeSE.Add([&](const pf::GpuBuffer&) { ++makeSE; });
    const auto before = ById(w.Particles());
    w.scene.tch->TchEnd({0, 0}, 0.05f, 0.f);
    pf::Time::SetTimeScale(0.05f);
    w.Run(10);
    EXPECT_EQ(makeSE, 0);
    EXPECT_EQ(w.scene.tch->TchDataCnt(), 1);  // kept for the first frame after the pause
    const auto after = ById(w.Particles());
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(before[i].pos, after[i].pos) << i;
    pf::Time::SetTimeScale(1.f);
    w.Run(1);
    EXPECT_EQ(makeSE, 1);
    EXPECT_EQ(w.scene.tch->TchDataCnt(), 0);
}

TEST(FluidSPH, ColourWorkOnlyInTheLastSubStepOfARenderedFrame) {
    FluidTestWorld w;
    w.Run(1);
    w.fluid()->Step(1.f / 60.f, 1.f, true);
    EXPECT_EQ(w.fluid()->lastIterations(), 4);
    EXPECT_EQ(w.fluid()->lastColorSubSteps(), 1);
    w.fluid()->Step(1.f / 30.f, 1.f, false);
    EXPECT_EQ(w.fluid()->lastIterations(), 8);
    EXPECT_EQ(w.fluid()->lastColorSubSteps(), 0);
    EXPECT_EQ(w.fluid()->dispatchErrors(), 0);
    // The colour pass writes a colour for every particle.
    w.fluid()->Step(1.f / 60.f, 1.f, true);
    int coloured = 0;
    for (const PtclDataStruct& p : w.Particles()) coloured += p.finalCol.a > 0.f ? 1 : 0;
    EXPECT_EQ(coloured, w.fluid()->PtclCnt());
}

// A size change keeps, turns or refills the particles depending on how the box changed; only a
// new particle count makes new particle buffers.
TEST(FluidSPH, SizeChangesKeepRotateOrRegenerate) {
    FluidTestWorld w;  // 1080 x 2400: box about 8.4 x 18.66 half
    w.Run(1);
    EXPECT_EQ(w.fluid()->lastResetDecision(), FluidSPH::ResetDecision::Generated);
    const int gen = w.fluid()->particleBufferGeneration();
    struct Case {
        int w, h;
        FluidSPH::ResetDecision expect;
    };
    const Case cases[] = {
        {1080, 2300, FluidSPH::ResetDecision::Kept},       // the box changes by less than 2 units
        {1080, 1800, FluidSPH::ResetDecision::Generated},  // split screen: 2 units or more
        {1800, 1080, FluidSPH::ResetDecision::Rotated},    // transposed: a quarter turn
        {1800, 1080, FluidSPH::ResetDecision::Rotated},    // unchanged size: no event, decision stays
    };
    for (const Case& k : cases) {
        pf::VirtualDevice::SetSize(k.w, k.h);
        w.Run(1);
        EXPECT_EQ(w.fluid()->lastResetDecision(), k.expect) << k.w << "x" << k.h;
    }
    EXPECT_EQ(w.fluid()->particleBufferGeneration(), gen);
    w.fluid()->m_PtclCntEnum = EnumParticleCnt::NUM_8K;
    pf::VirtualDevice::SetSize(1080, 2400);
    w.Run(1);
    EXPECT_EQ(w.fluid()->particleBufferGeneration(), gen + 1);
    EXPECT_EQ(w.fluid()->PtclCnt(), 8192);
    EXPECT_EQ(w.scene.neighborSearch->ptclCnt(), 8192);
}

TEST(FluidSPH, DisablingReleasesAndReenablingRebuildsOnTheNextSizeEvent) {
    FluidTestWorld w;
    w.Run(2);
    w.fluid()->SetEnabled(false);
    EXPECT_EQ(w.fluid()->BufPtcl(), nullptr);
    w.Run(2);  // no buffers: the step is skipped, nothing breaks
    w.fluid()->SetEnabled(true);
    pf::VirtualDevice::SetSize(1000, 2400);
    w.Run(1);
    ASSERT_NE(w.fluid()->BufPtcl(), nullptr);
    EXPECT_EQ(w.fluid()->lastResetDecision(), FluidSPH::ResetDecision::Generated);
}

}  // namespace
