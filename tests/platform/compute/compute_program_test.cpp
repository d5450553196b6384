/*
 * Exercises the front end of the compute layer on the CPU backend: looking up kernels, setting
 * parameters by name or id, binding buffers and textures, dispatching, and counting what was
 * ignored or refused. The fixture starts the device, registers the test program and opens it
 * before each test, then shuts the device down again. Results are read back from the buffers the
 * kernels wrote, while ignoredSetCount and errorCount tell a harmless mismatch from a real
 * mistake. The whole suite runs with 1, 2 and 4 workers, so no expected value may depend on how
 * groups are spread over threads.
 */
#include "platform/compute/compute_program.h"
#include "platform/compute/compute_device.h"
#include "platform/compute/gpu_buffer.h"
#include "platform/compute/test_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class ComputeProgramTest : public ::testing::TestWithParam<int> {
protected:
    // Register has to come before the program is opened by name, since a name that is not
    // registered gives an invalid program.
    void SetUp() override {
        pf::ComputeDevice::Init({pf::ComputeBackendKind::Cpu, GetParam()});
        computetest::Register();
        prog = pf::ComputeProgram("TestCS");
        add = prog.FindKernel("AddCS");
    }
    // prog is a member and is destroyed only after TearDown, so its destructor runs when the
    // device is already shut down.
    void TearDown() override { pf::ComputeDevice::Shutdown(); }

    pf::ComputeProgram prog;
    int add = -1;
};

TEST_P(ComputeProgramTest, FindsKernelsAndGroupSizes) {
    ASSERT_TRUE(prog.IsValid());
    // Kernel indices follow the order of the list in Register: AddCS is 0 and SampleCS is 1.
    EXPECT_EQ(add, 0);
    EXPECT_EQ(prog.FindKernel("SampleCS"), 1);
    EXPECT_EQ(prog.FindKernel("NoSuchCS"), -1);
    uint32_t x = 0, y = 0, z = 0;
    ASSERT_TRUE(prog.GetKernelThreadGroupSizes(add, x, y, z));
    EXPECT_EQ(x, 64u);
    EXPECT_EQ(y, 1u);
    EXPECT_FALSE(prog.GetKernelThreadGroupSizes(7, x, y, z));
}

TEST_P(ComputeProgramTest, UnknownProgramIsAQuietNoOp) {
    pf::ComputeProgram none("NoSuchProgram");
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(pf::ComputeProgram::Load("NoSuchProgram"), nullptr);
    none.SetFloat("_Add", 1.f);
    EXPECT_EQ(none.FindKernel("AddCS"), -1);
    // A program that was not found still accepts setters and lookups; only the return values tell
    // the caller that nothing happened.
    EXPECT_FALSE(none.Dispatch(0, 1, 1, 1));
}

// Every group of a 3-D dispatch runs exactly once, whatever the worker count.
TEST_P(ComputeProgramTest, RunsEveryGroupOnceWithParameters) {
    const int groups[3] = {5, 3, 2};
    // 5 x 3 x 2 gives 30 groups of 64 threads, so Data has exactly one element per thread and Runs
    // one counter per group.
    const int n = 64 * 30;
    pf::GpuBuffer data(n, 4), runs(30, 4);
    data.SetData(std::vector<float>(n, 2.f));
    prog.SetVector("_Scale", pf::Vec4(3.f, 0.f, 0.f, 0.f));
    prog.SetFloat("_Add", 1.f);
    prog.SetBuffer(add, "Data", data);
    prog.SetBuffer(add, "Runs", runs);
    ASSERT_TRUE(prog.Dispatch(add, groups[0], groups[1], groups[2]));
    EXPECT_EQ(runs.GetData<int32_t>(), std::vector<int32_t>(30, 1));
    // 2 * 3 + 1 = 7. A group that ran twice would leave 7 * 3 + 1 = 22, and one that was skipped
    // would leave 2.
    EXPECT_EQ(data.GetData<float>(), std::vector<float>(n, 7.f));
    EXPECT_EQ(prog.errorCount(), 0);
}

TEST_P(ComputeProgramTest, IgnoresUnknownNamesAndRejectsWrongTypes) {
    prog.SetFloat("_GridDimX", 3.f);  // meant for another program
    prog.SetBuffer(add, "_Other", nullptr);
    EXPECT_EQ(prog.ignoredSetCount(), 2);
    EXPECT_EQ(prog.errorCount(), 0);
    // A known name with the wrong type counts as an error, unlike an unknown name, which only
    // raises the ignored count.
    prog.SetInt("_Add", 3);  // _Add is a float
    EXPECT_EQ(prog.errorCount(), 1);
}

// Ids name the same thing in every program and behave exactly like the names, also after the
// program was moved; ids that the program does not use are ignored like unknown names.
TEST_P(ComputeProgramTest, IdsActLikeNamesInEveryProgram) {
    using P = pf::ComputeProgram;
    const int scale = P::PropertyToID("_Scale"), addId = P::PropertyToID("_Add");
    EXPECT_EQ(P::PropertyToID("_Add"), addId);
    EXPECT_EQ(P::PropertyName(addId), "_Add");
    EXPECT_EQ(P::PropertyName(-1), "");
    // add was looked up before the move and stays usable, because it is a plain index into the
    // same program's kernels.
    pf::ComputeProgram moved(std::move(prog));
    const int n = 64 * 2;
    pf::GpuBuffer data(n, 4), runs(2, 4);
    data.SetData(std::vector<float>(n, 2.f));
    moved.SetVector(scale, pf::Vec4(3.f, 0.f, 0.f, 0.f));
    moved.SetFloat(addId, 1.f);
    moved.SetBuffer(add, P::PropertyToID("Data"), data);
    moved.SetBuffer(add, P::PropertyToID("Runs"), runs);
    ASSERT_TRUE(moved.Dispatch(add, 2, 1, 1));
    EXPECT_EQ(data.GetData<float>(), std::vector<float>(n, 7.f));

    moved.SetFloat(P::PropertyToID("_GridDimX"), 1.f);  // another program's name
    moved.SetFloat(-1, 1.f);
    moved.SetFloat(1 << 20, 1.f);                           // never handed out
    // Slots belong to a kernel, not to the program: Out exists in SampleCS, but binding it to
    // AddCS is ignored.
    moved.SetBuffer(add, P::PropertyToID("Out"), nullptr);  // a slot of the other kernel
    EXPECT_EQ(moved.ignoredSetCount(), 4);
    EXPECT_EQ(moved.errorCount(), 0);
    moved.SetInt(addId, 3);
    EXPECT_EQ(moved.errorCount(), 1);
}

// Each case spoils one precondition and must make Dispatch return false and add exactly one error.
// Cases share prog, so each setup rebinds both slots to undo what the case before it left behind.
TEST_P(ComputeProgramTest, RefusesDispatchesItCannotRunSafely) {
    pf::GpuBuffer data(64, 4), runs(1, 4), wrongStride(64, 8);
    auto bindBoth = [&] {
        prog.SetBuffer(add, "Data", data);
        prog.SetBuffer(add, "Runs", runs);
    };
    struct Case {
        const char* what;
        std::function<void()> setup;
        int kernel, gx;
    } cases[] = {
        {"unbound slot",
         [&] {
             prog.SetBuffer(add, "Data", data);
             prog.SetBuffer(add, "Runs", nullptr);
         },
         0, 1},
        {"released buffer",
         [&] {
             bindBoth();
             data.Release();
         },
         0, 1},
        {"wrong stride",
         [&] {
             bindBoth();
             prog.SetBuffer(add, "Data", wrongStride);
         },
         0, 1},
        {"bad kernel", bindBoth, 5, 1},
        {"negative groups", bindBoth, 0, -1},
    };
    int errors = 0;
    for (Case& c : cases) {
        // A fresh buffer is needed per round because the "released buffer" case leaves data
        // released for those that follow.
        data = pf::GpuBuffer(64, 4);
        c.setup();
        EXPECT_FALSE(prog.Dispatch(c.kernel, c.gx, 1, 1)) << c.what;
        EXPECT_EQ(prog.errorCount(), ++errors) << c.what;
    }
    bindBoth();
    EXPECT_TRUE(prog.Dispatch(add, 0, 1, 1));  // nothing to do is not an error
    // The counter is still zero after all the rounds, so none of the refused dispatches ran the
    // kernel on this buffer either.
    EXPECT_EQ(runs.GetData<int32_t>()[0], 0);
}

TEST_P(ComputeProgramTest, TexturesAreCopiedWhenBoundAndDefaultToWhite) {
    const int sample = prog.FindKernel("SampleCS");
    pf::GpuBuffer out(4, 4);
    prog.SetBuffer(sample, "Out", out);
    ASSERT_TRUE(prog.Dispatch(sample, 1, 1, 1));
    // _U and _V are not set yet, which does not matter here: an unbound texture gives white at any
    // coordinate.
    EXPECT_EQ(out.GetData<float>(), (std::vector<float>{1, 1, 1, 1}));  // nothing bound yet

    uint8_t px[2 * 1 * 4] = {0, 0, 0, 255, 255, 255, 255, 255};  // black | white
    pf::TextureView view{2, 1, pf::TexelFormat::RGBA8, px};
    prog.SetTexture(sample, "_Tex", view);
    px[0] = px[1] = px[2] = 255;  // changed in place without a new version: the copy stands
    prog.SetFloat("_U", 0.5f);
    prog.SetFloat("_V", 0.5f);
    ASSERT_TRUE(prog.Dispatch(sample, 1, 1, 1));
    // With two texels the centres lie at u = 0.25 and 0.75, so u = 0.5 weighs black and white
    // equally: 0 * 0.5 + 1 * 0.5.
    EXPECT_NEAR(out.GetData<float>()[0], 0.5f, 1e-6f);  // halfway between the two texel centres
    // Raising the version before binding again is what brings in the edited pixels. Both texels
    // are now white, so the same coordinate gives 1.
    view.version = 1;
    prog.SetTexture(sample, "_Tex", view);
    ASSERT_TRUE(prog.Dispatch(sample, 1, 1, 1));
    EXPECT_NEAR(out.GetData<float>()[0], 1.f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Threads, ComputeProgramTest, ::testing::Values(1, 2, 4));

}  // namespace
