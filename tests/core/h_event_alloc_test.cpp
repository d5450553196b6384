// An event with thousands of subscribers (one per cell of a long list under one UI node) is
// built and torn down at a cost that grows with their number, not with its square: the bytes
// allocated while 16,000 subscribers come and go stay far below what copying the list at every
// edit would need (16,000²/2 callbacks, gigabytes).
#include <gtest/gtest.h>

#include <vector>

#include "core/h_callback.h"
#include "support/counting_allocator.h"

namespace {

struct Cell {
    int shown = 0;
    void OnShowChanged(bool on) { shown += on ? 1 : -1; }
};

TEST(HEventScale, ManySubscribersCostLinearMemory) {
    constexpr int kCells = 16000;
    std::vector<Cell> cells(kCells);
    HEvent<bool> evt;
    long long bytes = 0;
    {
        testsupport::CountAllocations count;
        for (Cell& c : cells) evt.Add({&c, &Cell::OnShowChanged});
        evt.Invoke(true);
        for (Cell& c : cells) evt.Rem({&c, &Cell::OnShowChanged});
        bytes = count.bytes();
    }
    EXPECT_EQ(evt.Count(), 1);
    for (const Cell& c : cells) EXPECT_EQ(c.shown, 1);
    EXPECT_LT(bytes, 64ll << 20) << "every edit copies the whole list";
}

}  // namespace
