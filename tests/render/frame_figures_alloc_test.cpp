// The run's frame figures (--stats) are gathered on every frame of every run, also a screen
// saver's that lasts for days: gathering them must not keep growing memory.
#include "fluid/fluid_stats.h"
#include "render/frame_time_stats.h"
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

TEST(FrameFigures, HoursOfFramesAllocateNothing) {
    FrameTimeStats frames;
    FluidStatsCollector fluid;
    for (int i = 0; i < 100; ++i) frames.OnFrame(), fluid.OnFrame();
    long allocations = 0;
    {
        testsupport::CountAllocations count;
        for (int i = 0; i < 216000; ++i) frames.OnFrame(), fluid.OnFrame();  // an hour at 60 Hz
        allocations = count.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(frames.measured(), 216100 - FrameTimeStats::SKIP_FRAMES);
    EXPECT_EQ(fluid.frames(), 216100);
}
