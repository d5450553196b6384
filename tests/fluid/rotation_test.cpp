#include "fluid/feel_probe.h"

#include "fluid/neighbor_search.h"
#include "platform/device/screen.h"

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
    // The turned box is a hair off the new one (the box is a little taller than the view): the
    // fluid keeps its place relative to the walls.
    const pf::Vec2 oldBox = glm::abs(k.map(ScSizeM::PreSimAreaHalf));
    const pf::Vec2 fit = ScSizeM::SimAreaHalf / oldBox;
    EXPECT_NEAR(fit.x, 1.f, 0.01f);
    EXPECT_NEAR(fit.y, 1.f, 0.01f);
    float worst = 0.f, worstV = 0.f;
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(after[i].ptclIdx, before[i].ptclIdx);
        ASSERT_EQ(after[i].matIdx, before[i].matIdx);
        ASSERT_EQ(after[i].size, before[i].size);
        worst = std::max(worst, glm::length(after[i].pos - k.map(before[i].pos) * fit));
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
    ::testing::Values(TurnCase{"LandscapeLeft", pf::DeviceOrientation::LandscapeLeft, false, 90,
                               [](pf::Vec2 p) { return pf::Vec2(-p.y, p.x); }},
                      TurnCase{"LandscapeRight", pf::DeviceOrientation::LandscapeRight, false, -90,
                               [](pf::Vec2 p) { return pf::Vec2(p.y, -p.x); }},
                      TurnCase{"UpsideDown", pf::DeviceOrientation::PortraitUpsideDown, true, 180,
                               [](pf::Vec2 p) { return pf::Vec2(-p.x, -p.y); }}),
    [](const auto& tp) { return std::string(tp.param.name); });

// While a menu is open the screen follows the device by itself; a half turn then keeps the pixel
// size and only the orientation tells. The fluid must turn with the glass all the same (it once
// stayed put, every particle ~40 units from where it belonged).
TEST(Rotation, AHalfTurnWhileAMenuIsOpenTurnsTheFluid) {
    const struct {
        const char* name;
        pf::DeviceOrientation from, to;
    } cases[] = {
        {"portrait to upside down", pf::DeviceOrientation::Portrait,
         pf::DeviceOrientation::PortraitUpsideDown},
        {"landscape left to right", pf::DeviceOrientation::LandscapeLeft,
         pf::DeviceOrientation::LandscapeRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FluidTestWorld w;
        pf::VirtualDevice::Turn(c.from);
        w.RunSeconds(0.5);
        // What an open page that lets the screen turn sets: the screen follows the device.
        pf::Screen::SetAutorotateToPortrait(true);
        pf::Screen::SetAutorotateToPortraitUpsideDown(true);
        pf::Screen::SetAutorotateToLandscapeLeft(true);
        pf::Screen::SetAutorotateToLandscapeRight(true);
        pf::Screen::SetOrientation(pf::ScreenOrientation::AutoRotation);
        w.Run(2);
        const auto before = ById(w.Particles());
        pf::Time::SetTimeScale(0.f);  // hold the solver so only the turn moves the particles
        pf::VirtualDevice::Turn(c.to);
        ASSERT_EQ(int(pf::Screen::orientation()), int(c.to)) << "the screen followed the device";
        w.Run(1);
        EXPECT_TRUE(ScSizeM::IsRotated);
        EXPECT_EQ(ScSizeM::RotateDeg, 180);
        const auto after = ById(w.Particles());
        ASSERT_EQ(after.size(), before.size());
        float worst = 0.f;
        for (size_t i = 0; i < before.size(); ++i)
            worst = std::max(worst, glm::length(after[i].pos + before[i].pos));
        EXPECT_LT(worst, 1e-3f) << "every particle at the same place of the glass";
    }
}

}  // namespace

namespace {

// One step of a round trip: turn the device (the screen follows), or resize the window.
struct TurnStep {
    pf::DeviceOrientation to = pf::DeviceOrientation::Unknown;
    bool halfTurn = false;  // the pixel size stays: the rotation lock forces the size event
    int w = 0, h = 0;       // > 0: a plain window resize instead
};

struct RoundTrip {
    const char* name;
    std::vector<TurnStep> steps;
};

class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

// However the screen turns and comes back, the turns compose to none: with the fluid held still
// every particle ends where it started.
TEST_P(RoundTripTest, ComposesToNoTurn) {
    FluidTestWorld w;
    w.RunSeconds(0.5);
    const auto before = ById(w.Particles());
    pf::Time::SetTimeScale(0.f);
    for (const TurnStep& s : GetParam().steps) {
        if (s.w > 0) {
            pf::VirtualDevice::SetSize(s.w, s.h);
        } else {
            pf::VirtualDevice::Turn(s.to);
            if (s.halfTurn) ScSizeM::ScrnRotatedWithoutSizeChange();
        }
        w.Run(1);
        EXPECT_TRUE(ScSizeM::IsRotated);
        EXPECT_EQ(w.fluid()->lastResetDecision(), FluidSPH::ResetDecision::Rotated);
    }
    const auto after = ById(w.Particles());
    ASSERT_EQ(after.size(), before.size());
    float worst = 0.f;
    for (size_t i = 0; i < before.size(); ++i)
        worst = std::max(worst, glm::length(after[i].pos - before[i].pos));
    EXPECT_LT(worst, 1e-4f);
}

using O = pf::DeviceOrientation;
INSTANTIATE_TEST_SUITE_P(
    Trips, RoundTripTest,
    ::testing::Values(
        RoundTrip{"Left", {{O::LandscapeLeft}, {O::Portrait}}},
        RoundTrip{"Right", {{O::LandscapeRight}, {O::Portrait}}},
        RoundTrip{"HalfTurn", {{O::PortraitUpsideDown, true}, {O::Portrait, true}}},
        RoundTrip{"LeftRightBack", {{O::LandscapeLeft}, {O::LandscapeRight, true}, {O::Portrait}}},
        RoundTrip{"WindowSwapTwice", {{O::Unknown, false, 2400, 1080}, {O::Unknown, false, 1080, 2400}}},
        RoundTrip{"LeftThenWindowSwap", {{O::LandscapeLeft}, {O::Unknown, false, 1080, 2400}}}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace

namespace {

struct ResizeCase {
    const char* name;
    int w, h;
    pf::DeviceOrientation to;
};

class KeptResizeTest : public ::testing::TestWithParam<ResizeCase> {};

// A resize that keeps the fluid (a small change, or a turn onto a box a little off the old one
// turned) scales it into the new box: after one frame nothing is beyond a wall and nothing rings.
TEST_P(KeptResizeTest, FitsTheFluidIntoTheNewBox) {
    const ResizeCase& k = GetParam();
    FluidTestWorld w;
    w.RunSeconds(6.0);
    ASSERT_LE(feel::PeakSound(w), 0.3f);
    if (k.to != pf::DeviceOrientation::Unknown) pf::VirtualDevice::Turn(k.to);
    pf::VirtualDevice::SetSize(k.w, k.h);
    w.Run(1);
    const auto d = w.fluid()->lastResetDecision();
    EXPECT_TRUE(d == FluidSPH::ResetDecision::Kept || d == FluidSPH::ResetDecision::Rotated);
    const pf::Vec2 box = ScSizeM::SimAreaHalf;
    int beyond = 0;
    for (const PtclDataStruct& p : w.Particles())
        beyond += std::fabs(p.pos.x) > box.x || std::fabs(p.pos.y) > box.y ? 1 : 0;
    EXPECT_EQ(beyond, 0);
    EXPECT_LE(feel::PeakSound(w), 2.f);
}

INSTANTIATE_TEST_SUITE_P(Resizes, KeptResizeTest,
                         ::testing::Values(ResizeCase{"Shorter", 1080, 2000, pf::DeviceOrientation::Unknown},
                                           ResizeCase{"Taller", 1080, 2600, pf::DeviceOrientation::Unknown},
                                           ResizeCase{"TurnedOntoShorter", 2000, 1080,
                                                      pf::DeviceOrientation::LandscapeLeft}),
                         [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
