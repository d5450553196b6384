#include "fluid/neighbor_search.h"

#include "fluid/fluid_test_world.h"

#include <gtest/gtest.h>

namespace {

TEST(NeighborSearch, GridGeometryOfAPortraitPhone) {
    FluidWorldConfig c;
    c.particles = EnumParticleCnt::NUM_8K;
    FluidTestWorld w(c);
    w.Run(1);
    const NeighborSearch* ns = w.scene.neighborSearch;
    EXPECT_NEAR(ScSizeM::MaxSimAreaHalf.x, 9.00f, 0.01f);
    EXPECT_NEAR(ScSizeM::MaxSimAreaHalf.y, 19.26f, 0.01f);
    EXPECT_EQ(ns->gridDimW(), 30);
    EXPECT_EQ(ns->gridDimH(), 65);
    EXPECT_EQ(ns->bufGridPtclRange()->count(), 1984);
    EXPECT_EQ(ns->bufGridPtclRangeAround()->stride(), 24);
    EXPECT_EQ(ns->threadGrpSzCell(), 31);
    EXPECT_EQ(ns->threadGrpSzPtcl(), 128);
    EXPECT_FLOAT_EQ(ns->gridStartPos().x, 9.0f);
    EXPECT_FLOAT_EQ(ns->gridStartPos().y, 19.5f);
    // The grid reaches at least one effect radius past the box on every side.
    EXPECT_GE(ns->gridStartPos().x, ScSizeM::SimAreaHalf.x + 0.6f);
    EXPECT_GE(ns->gridStartPos().y, ScSizeM::SimAreaHalf.y + 0.6f);
    EXPECT_EQ(ns->dispatchErrors(), 0);
}

TEST(NeighborSearch, RemakesBuffersOnlyWhenCountOrBoxChange) {
    FluidTestWorld w;
    w.Run(1);
    NeighborSearch* ns = w.scene.neighborSearch;
    const int gen = ns->bufferGeneration();
    ns->ResetBuffers(4096);
    EXPECT_EQ(ns->bufferGeneration(), gen);  // same count and screen: nothing
    pf::VirtualDevice::Turn(pf::DeviceOrientation::LandscapeLeft);
    w.Run(1);
    EXPECT_EQ(ns->bufferGeneration(), gen + 1);
    // The box is not exactly the transpose (the margin is added to the height), so 65 x 31.
    EXPECT_EQ(ns->gridDimW(), 65);
    EXPECT_EQ(ns->gridDimH(), 31);
    ns->ResetBuffers(5000);  // not sortable: no grid rather than a broken one
    EXPECT_EQ(ns->bufGrid(), nullptr);
}

}  // namespace
