#include "fluid/fluid_test_world.h"

#include "fluid/neighbor_search.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TurnCase {
    const char* name;
    pf::DeviceOrientation to;
    bool halfTurn;
    int deg;
    // Where a point (x, y) of the portrait screen is on the turned screen: the same place of the
    // glass. Landscape left has the device's top edge on the screen's left.
    pf::Vec2 (*map)(pf::Vec2);
};

class RotationTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(RotationTest, EveryParticleStaysAtItsPlaceOnTheGlass) {
    const TurnCase& k = GetParam();
    FluidTestWorld w;
    w.RunSeconds(0.5);
    w.scene.tch->TchEnd({2.f, 5.f}, 0.05f, 0.f);  // something moving, so velocities are checked too
    w.Run(3);
    const auto before = ById(w.Particles());
    const int ptclGen = w.fluid()->particleBufferGeneration();
    const int gridGen = w.scene.neighborSearch->bufferGeneration();

    pf::Time::SetTimeScale(0.f);  // hold the solver so only the turn moves the particles
    pf::VirtualDevice::Turn(k.to);
    if (k.halfTurn) ScSizeM::ScrnRotatedWithoutSizeChange();
    w.Run(1);
    EXPECT_TRUE(ScSizeM::IsRotated);
    EXPECT_EQ(ScSizeM::RotateDeg, k.deg);
    EXPECT_EQ(w.fluid()->lastResetDecision(), FluidSPH::ResetDecision::Rotated);
    EXPECT_EQ(w.fluid()->particleBufferGeneration(), ptclGen);  // particle buffers kept
    if (!k.halfTurn) {
        EXPECT_EQ(w.scene.neighborSearch->bufferGeneration(), gridGen + 1);  // grid remade
    }

    const auto after = ById(w.Particles());
    ASSERT_EQ(after.size(), before.size());
    float worst = 0.f, worstV = 0.f;
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(after[i].ptclIdx, before[i].ptclIdx);
        ASSERT_EQ(after[i].matIdx, before[i].matIdx);
        ASSERT_EQ(after[i].size, before[i].size);
        worst = std::max(worst, glm::length(after[i].pos - k.map(before[i].pos)));
        worstV = std::max(worstV, glm::length(after[i].velocity - k.map(before[i].velocity)));
    }
    EXPECT_LT(worst, 1e-3f);
    EXPECT_LT(worstV, 1e-3f * std::max(1.f, worstV));
    for (const PtclDataStruct& p : after) {
        ASSERT_LE(std::fabs(p.pos.x), ScSizeM::MaxSimAreaHalf.x);
        ASSERT_LE(std::fabs(p.pos.y), ScSizeM::MaxSimAreaHalf.y);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Turns, RotationTest,
    ::testing::Values(
        TurnCase{"LandscapeLeft", pf::DeviceOrientation::LandscapeLeft, false, 90,
                 [](pf::Vec2 p) { return pf::Vec2(-p.y, p.x); }},
        TurnCase{"LandscapeRight", pf::DeviceOrientation::LandscapeRight, false, 270,
                 [](pf::Vec2 p) { return pf::Vec2(p.y, -p.x); }},
        TurnCase{"UpsideDown", pf::DeviceOrientation::PortraitUpsideDown, true, 180,
                 [](pf::Vec2 p) { return pf::Vec2(-p.x, -p.y); }}),
    [](const auto& tp) { return std::string(tp.param.name); });

// A half turn is only seen when the rotation lock says so: the pixel size does not change.
TEST(Rotation, HalfTurnWithoutTheForcedEventIsNotSeen) {
    FluidTestWorld w;
    w.Run(2);
    pf::VirtualDevice::Turn(pf::DeviceOrientation::PortraitUpsideDown);
    int events = 0;
    ScSizeM::AddEventSizeChanged2([&] { ++events; });
    w.Run(3);
    EXPECT_EQ(events, 0);
}

}  // namespace
