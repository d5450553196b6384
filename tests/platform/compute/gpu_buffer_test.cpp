/*
 * Checks the buffer handle on the CPU backend: which shapes are accepted, ranged writes and reads,
 * release, and delayed readbacks. Each test has its own device from the fixture, since a handle is
 * valid only as long as the device it was made on. A readback takes the contents at the time of
 * the request and hands them to the callback in a later PumpReadbacks, so the tests write or
 * release between those two points to tell them apart.
 */
#include "platform/compute/compute_device.h"
#include "platform/compute/gpu_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

class GpuBufferTest : public ::testing::Test {
protected:
    void SetUp() override { pf::ComputeDevice::Init({pf::ComputeBackendKind::Cpu, 2}); }
    void TearDown() override { pf::ComputeDevice::Shutdown(); }
};

// The accepted strides are positive multiples of 4, such as 20 and 72, while 6 is refused. A
// refused buffer reports a count of 0, not the count asked for.
TEST_F(GpuBufferTest, RejectsBadShapes) {
    struct Case {
        int count, stride;
        bool valid;
    } cases[] = {{1, 4, true}, {8192, 72, true}, {200, 20, true}, {0, 4, false},
                 {-1, 4, false}, {10, 0, false},  {10, 6, false},   {10, -4, false}};
    for (const Case& c : cases) {
        pf::GpuBuffer b(c.count, c.stride);
        EXPECT_EQ(b.IsValid(), c.valid) << c.count << " x " << c.stride;
        EXPECT_EQ(b.count(), c.valid ? c.count : 0);
    }
}

TEST_F(GpuBufferTest, StartsZeroedAndRoundTripsRanges) {
    pf::GpuBuffer b(8, 4);
    EXPECT_EQ(b.GetData<float>(), std::vector<float>(8, 0.f));
    std::vector<float> src(8);
    std::iota(src.begin(), src.end(), 1.f);
    ASSERT_TRUE(b.SetData(src));
    ASSERT_TRUE(b.SetData(src, 6, 1, 2));  // elements 6, 7 of src into 1, 2
    EXPECT_EQ(b.GetData<float>(), (std::vector<float>{1, 7, 8, 4, 5, 6, 7, 8}));
}

// A range that does not fit is refused as a whole, not cut short: two elements at index 3 would
// leave room for the first, yet index 3 stays zero.
TEST_F(GpuBufferTest, OutOfRangeWritesChangeNothing) {
    pf::GpuBuffer b(4, 4);
    const std::vector<float> src{1, 2, 3, 4, 5};
    EXPECT_FALSE(b.SetData(src));            // one element too many
    EXPECT_FALSE(b.SetData(src, 0, 3, 2));   // runs past the end
    EXPECT_FALSE(b.SetData(src, 4, 0, 2));   // source too short
    EXPECT_FALSE(b.SetData(src, -1, 0, 1));
    EXPECT_EQ(b.GetData<float>(), std::vector<float>(4, 0.f));
}

TEST_F(GpuBufferTest, ReleaseIsIdempotentAndQuiet) {
    pf::GpuBuffer b(4, 4);
    b.Release();
    b.Release();
    EXPECT_FALSE(b.IsValid());
    EXPECT_FALSE(b.SetData(std::vector<float>{1.f}));
    EXPECT_TRUE(b.GetData<float>().empty());
}

TEST_F(GpuBufferTest, HandlesDieWithTheDevice) {
    pf::GpuBuffer b(4, 4);
    pf::ComputeDevice::Shutdown();
    // The second Init gives TearDown a running device to shut down and lets a new buffer compete
    // for the old one's slot.
    pf::ComputeDevice::Init();
    pf::GpuBuffer fresh(4, 4);  // may reuse the slot; the old handle must not see it
    EXPECT_FALSE(b.IsValid());
    EXPECT_TRUE(fresh.IsValid());
    EXPECT_FALSE(b.SetData(std::vector<float>{1.f}));
}

TEST_F(GpuBufferTest, ReadbackArrivesOnTheNextPumpWithTheContentAtRequestTime) {
    pf::GpuBuffer b(3, 4);
    b.SetData(std::vector<float>{1, 2, 3});
    std::vector<float> got;
    int calls = 0;
    b.RequestReadback([&](const pf::ReadbackResult& r) {
        ++calls;
        EXPECT_FALSE(r.hasError);
        got.assign(r.data.begin(), r.data.end());
    });
    b.SetData(std::vector<float>{9, 9, 9});  // later writes are not seen by that readback
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pf::ComputeDevice::pendingReadbacks(), 1);
    pf::ComputeDevice::PumpReadbacks();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, (std::vector<float>{1, 2, 3}));
    // A second pump must not deliver the same answer again.
    pf::ComputeDevice::PumpReadbacks();
    EXPECT_EQ(calls, 1);
}

// A callback may ask again from inside the pump. If that request were served in the same pump, a
// callback that always asks again would keep the pump from ending.
TEST_F(GpuBufferTest, ReadbackRequestedDuringDeliveryWaitsForTheNextPump) {
    pf::GpuBuffer b(1, 4);
    int first = 0, second = 0;
    b.RequestReadback([&](const pf::ReadbackResult&) {
        ++first;
        b.RequestReadback([&](const pf::ReadbackResult&) { ++second; });
    });
    pf::ComputeDevice::PumpReadbacks();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    pf::ComputeDevice::PumpReadbacks();
    EXPECT_EQ(second, 1);
}

// The callback still comes, with the error flag and no data, so code waiting for an answer is not
// left hanging.
TEST_F(GpuBufferTest, ReadbackOfAReleasedBufferReportsAnError) {
    pf::GpuBuffer b(2, 4);
    b.Release();
    bool error = false;
    b.RequestReadback([&](const pf::ReadbackResult& r) { error = r.hasError && r.data.empty(); });
    pf::ComputeDevice::PumpReadbacks();
    EXPECT_TRUE(error);
}

}  // namespace
