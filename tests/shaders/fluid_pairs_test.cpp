// How a block's neighbour lists are laid out for the force loop: lane l's entry k at 8k + l,
// every lane padded to the longest list, in both vector forms.
#include "shaders/cpu/fluid_pairs.h"
#include "shaders/cpu/simd_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace shaders::fluid_kernels;

struct BlockCase {
    std::vector<uint32_t> counts;  // one per real lane
    const char* name;
};

class FinishBlockTest : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { shaders::UseBaselineSimd(false); }
};

// Scratch holds entries past each count that must not show (a previous block's), and the out
// tile past the longest list must be left alone.
TEST_P(FinishBlockTest, EachLaneReadsItsOwnListThenPadding) {
    shaders::UseBaselineSimd(GetParam());
    const BlockCase cases[] = {
        {{}, "no real lane"},
        {{0, 0, 0}, "only empty lists"},
        {{1}, "one lane of one"},
        {{8, 8, 8, 8, 8, 8, 8, 8}, "whole tiles"},
        {{9, 0, 7, 8, 15, 16, 17, 1}, "every remainder"},
        {{3, 40, 2, 5, 0}, "five lanes, one long"},
        {{kBand, 1, kBand - 1, 0, 2, kBand, 7, 9}, "as long as a band"},
    };
    constexpr uint16_t kPad = 4097, kStale = 0xBEEF, kUntouched = 0xCAFE;
    for (const BlockCase& c : cases) {
        const uint32_t lanes = uint32_t(c.counts.size());
        uint32_t most = 0;
        for (uint32_t n : c.counts) most = std::max(most, n);
        const uint32_t stride = most + 2 * kLanes;
        std::vector<uint16_t> scratch(kLanes * stride, kStale);
        for (uint32_t l = 0; l < lanes; ++l)
            for (uint32_t k = 0; k < c.counts[l]; ++k) scratch[l * stride + k] = uint16_t(l * 601 + k);
        std::vector<uint16_t> out(kLanes * (stride + kLanes), kUntouched);
        const uint32_t len = FinishBlock(scratch.data(), stride, c.counts.data(), lanes, kPad, out.data());
        EXPECT_EQ(len, most) << c.name;
        const uint32_t rounded = (most + kLanes - 1) / kLanes * kLanes;
        for (uint32_t k = 0; k < rounded; ++k)
            for (uint32_t l = 0; l < uint32_t(kLanes); ++l) {
                const bool real = l < lanes && k < c.counts[l];
                ASSERT_EQ(out[kLanes * k + l], real ? uint16_t(l * 601 + k) : kPad)
                    << c.name << ": lane " << l << " entry " << k;
            }
        for (size_t e = kLanes * rounded; e < out.size(); ++e) ASSERT_EQ(out[e], kUntouched) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(BothForms, FinishBlockTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "Baseline" : "Native");
                         });

}  // namespace
