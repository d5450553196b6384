// The cells of many particles at once against CellOf one by one, in both vector forms: every
// lane and the tail past the last whole eight, on a grid's edges and past them, and for values
// that are not positions at all.
#include "shaders/cpu/grid_cells.h"
#include "shaders/cpu/simd_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using shaders::CellGrid;

class CellsOfTest : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { shaders::UseBaselineSimd(false); }
};

TEST_P(CellsOfTest, EveryParticleGetsTheCellCellOfGivesIt) {
    shaders::UseBaselineSimd(GetParam());
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Cells 0.25 wide from -2 (x) and -1.5 (y): 16 x 12 of them.
    const CellGrid grids[] = {{{2.f, 1.5f}, 4.f, 16, 12}, {{2.f, 1.5f}, 4.f, 1, 1}};
    const float coords[] = {0.f,  -0.f,  0.25f, -2.f,      -2.0001f, 1.9999f,  2.f,
                            1.5f, -1.5f, 0.37f, 1.0e30f,   -1.0e30f, 1.0e-40f, inf,
                            -inf, nan,   -nan,  0.124999f, 0.125f};
    for (const CellGrid& g : grids) {
        std::vector<PtclDataStruct> ptcl;
        for (float x : coords)
            for (float y : coords) {
                PtclDataStruct p;
                p.pos = {x, y};
                ptcl.push_back(p);
            }
        // Every count up to two whole eights and a tail, so each value is seen in every lane.
        for (uint32_t count = 0; count <= ptcl.size(); count += count < 24 ? 1 : 37) {
            std::vector<uint32_t> cells(count + 1, 0xDEADu);
            std::vector<int32_t> rows(count + 1, -7);
            shaders::CellsOf(ptcl.data(), count, g, cells.data(), rows.data());
            for (uint32_t k = 0; k < count; ++k) {
                const pf::Vec2 pos = ptcl[k].pos;
                ASSERT_EQ(cells[k], shaders::CellOf(pos, g.start, g.cellRev, g.dimX, g.dimY))
                    << pos.x << ", " << pos.y << " of " << count;
                ASSERT_EQ(rows[k], shaders::CellCoord(pos.y, g.start.y, g.cellRev, g.dimY)) << pos.y;
            }
            EXPECT_EQ(cells[count], 0xDEADu);  // nothing past the count
            EXPECT_EQ(rows[count], -7);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothForms, CellsOfTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "Baseline" : "Native");
                         });

}  // namespace
