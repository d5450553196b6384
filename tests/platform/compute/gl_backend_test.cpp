// The GL compute backend behind the front end: the same calls as on the CPU backend give the
// same results, readbacks arrive later and never stall, kernels that do not build are refused
// quietly, and every GL object it makes is released again.
#include "platform/compute/compute_program.h"
#include "platform/compute/gpu_buffer.h"
#include "platform/gfx/shader.h"
#include "support/gl_compute.h"
#include "test_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Fixture for tests that start on the GL backend. A test may switch with UseCpu and UseGl to
// compare both, so programs and buffers are built after a switch and not kept across it.
class GlBackendTest : public gltest::GlComputeTest {
protected:
    // The base fixture is set up first; the kernel source directory and the test program are then
    // in place before GL is selected and any kernel is built.
    void SetUp() override {
        gltest::GlComputeTest::SetUp();
        pf::ShaderLibrary::Default().AddSearchPath(COMPUTE_TEST_SHADER_DIR);
        computetest::Register();
        backend = UseGl();
    }
    // Pumps until every readback has arrived; a fence may take a few frames on a loaded machine.
    static int PumpUntilDone(int maxPumps = 1000) {
        int pumps = 0;
        // The cap ends the loop even if a readback never arrives, so the test fails on its own
        // checks instead of hanging.
        while (pf::ComputeDevice::pendingReadbacks() > 0 && pumps < maxPumps) {
            pf::ComputeDevice::PumpReadbacks();
            ++pumps;
        }
        return pumps;
    }
    pf::GlBackend* backend = nullptr;
};

TEST_F(GlBackendTest, KernelsSeeParametersAndBuffersAsOnTheCpu) {
    // Runs on whichever backend is selected at the time of the call, and builds its own program
    // and buffers so that nothing carries over from the other backend.
    auto run = [] {
        pf::ComputeProgram cs("TestCS");
        const int k = cs.FindKernel("AddCS");
        std::vector<float> in(100);
        for (size_t i = 0; i < in.size(); ++i) in[i] = float(i);
        pf::GpuBuffer data(100, 4), runs(4, 4);
        data.SetData(in);
        cs.SetVector("_Scale", pf::Vec4(2.f, 0.f, 0.f, 0.f));
        cs.SetFloat("_Add", 3.f);
        cs.SetBuffer(k, "Data", data);
        cs.SetBuffer(k, "Runs", runs);
        // Group 1 covers indices 64 to 127, but Data ends at 99, so the kernel has to stop there
        // itself.
        EXPECT_TRUE(cs.Dispatch(k, 2, 1, 1));  // 128 threads over 100 values: the tail is guarded
        EXPECT_TRUE(cs.Dispatch(k, 1, 1, 1));  // the second sees the first's writes
        return std::make_pair(data.GetData<float>(), runs.GetData<int32_t>());
    };
    const auto gl = run();
    UseCpu();
    const auto cpu = run();
    EXPECT_EQ(gl.first, cpu.first);
    EXPECT_EQ(gl.second, cpu.second);
    // Index 99 lies in group 1, which only the first dispatch ran, so it is scaled once: 99 * 2 +
    // 3 = 201. Values in group 0 go through twice, x becoming 2 * (2x + 3) + 3, which holds only
    // if the second dispatch reads the first one's output.
    EXPECT_EQ(gl.first[99], (99.f * 2.f + 3.f));
    // Group 0 ran in both dispatches and group 1 in the first only; counters 2 and 3 have no group
    // and must stay zero.
    EXPECT_EQ(gl.second, (std::vector<int32_t>{2, 1, 0, 0}));
}

TEST_F(GlBackendTest, TextureSamplesMatchTheCpu) {
    const uint8_t rgba[] = {0, 64, 255, 255, 255, 0, 32, 128, 10, 20, 30, 40, 200, 150, 100, 50};
    // The second texel carries a negative value and an infinity, which a byte texture cannot hold.
    const float floats[] = {0.f, 1.f, 2.f, 3.f, -1.f, 0.5f, std::numeric_limits<float>::infinity(), 1.f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Tex {
        pf::TextureView view;
    };
    // The same bytes are viewed as sRGB and as linear, so a backend that decodes one like the
    // other differs from its counterpart.
    pf::TextureView srgb{2, 2, pf::TexelFormat::RGBA8, rgba, true, 0};
    pf::TextureView linear{2, 2, pf::TexelFormat::RGBA8, rgba, false, 0};
    pf::TextureView wide{2, 1, pf::TexelFormat::RGBAFloat, floats, false, 0};
    // Besides points inside and at the corners, these include coordinates far outside 0 to 1 and
    // NaN in either axis, where both backends must still agree.
    const pf::Vec2 uvs[] = {{0.f, 0.f}, {0.3f, 0.7f}, {1.f, 1.f}, {-5.f, 9.f}, {nan, 0.5f}, {0.5f, nan}};
    auto sample = [&](const pf::TextureView& view, pf::Vec2 uv) {
        pf::ComputeProgram cs("TestCS");
        const int k = cs.FindKernel("SampleCS");
        pf::GpuBuffer out(4, 4);
        cs.SetTexture(k, "_Tex", view);
        cs.SetFloat("_U", uv.x);
        cs.SetFloat("_V", uv.y);
        cs.SetBuffer(k, "Out", out);
        cs.Dispatch(k, 1, 1, 1);
        return out.GetData<float>();
    };
    for (const pf::TextureView* view : {&srgb, &linear, &wide}) {
        for (pf::Vec2 uv : uvs) {
            // The backend is switched for every sample, and sample builds its program, texture
            // binding and output buffer anew after each switch.
            UseGl();
            const std::vector<float> gl = sample(*view, uv);
            UseCpu();
            const std::vector<float> cpu = sample(*view, uv);
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(gl[c], cpu[c], 1e-6f) << "uv " << uv.x << "," << uv.y << " c " << c;
        }
    }
    UseGl();
    // An empty view counts as no texture and reads as white, just as an unbound slot does on the
    // CPU backend.
    EXPECT_EQ(sample({}, {0.5f, 0.5f}), (std::vector<float>{1.f, 1.f, 1.f, 1.f}))
        << "no texture samples white";
}

TEST_F(GlBackendTest, ReadbackArrivesLaterWithTheContentAtRequestTime) {
    pf::GpuBuffer buf(3, 4), dead(3, 4);
    buf.SetData(std::vector<float>{1.f, 2.f, 3.f});
    dead.Release();
    std::vector<std::vector<float>> got;
    std::vector<bool> errors;
    // Copies each answer out of the callback, so that order, error flags and contents can be
    // checked together after pumping.
    auto keep = [&](const pf::ReadbackResult& r) {
        errors.push_back(r.hasError);
        got.emplace_back(r.data.begin(), r.data.end());
    };
    buf.RequestReadback(keep);
    buf.SetData(std::vector<float>{7.f, 8.f, 9.f});  // after the request: not in the first answer
    dead.RequestReadback(keep);
    buf.RequestReadback(keep);
    // No pump has run since the requests, and even the failed one must not call back from inside
    // RequestReadback.
    EXPECT_TRUE(got.empty()) << "nothing is delivered in the frame that asked";
    PumpUntilDone();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (std::vector<float>{1.f, 2.f, 3.f}));
    EXPECT_EQ(errors, (std::vector<bool>{false, true, false}))
        << "in request order; the dead buffer answers with an error";
    // The third request was made after the second SetData and so sees 7, 8, 9, while the first
    // kept the contents from before it.
    EXPECT_EQ(got[2], (std::vector<float>{7.f, 8.f, 9.f}));
    EXPECT_EQ(device().DrainErrors(), 0);
}

// Two ways for a build to fail: a program with no source file, and one whose source declares a
// binding that differs from the slot's index. Neither description has a CPU function, as only GL
// is asked to run them.
TEST_F(GlBackendTest, KernelsThatDoNotBuildAreRefusedQuietly) {
    pf::ProgramDesc missing;
    missing.name = "NoSuchSourceCS";
    // The source file name is derived from the program name: NoSuchSourceCS is looked for as
    // no_such_source_cs.glsl, as the expected message shows.
    missing.kernels = {{"AnyCS", {1, 1, 1}, {{"Data", 4, pf::BufferAccess::ReadWrite}}, {}, nullptr}};
    pf::ComputeDevice::RegisterProgram(missing);
    pf::ProgramDesc wrong;
    wrong.name = "BadBindingCS";
    wrong.kernels = {{"WrongCS", {1, 1, 1}, {{"Data", 4, pf::BufferAccess::ReadWrite}}, {}, nullptr}};
    pf::ComputeDevice::RegisterProgram(wrong);

    struct Case {
        const char* program;
        const char* kernel;
        const char* error;
    };
    for (const Case c : {Case{"NoSuchSourceCS", "AnyCS", "no kernel source no_such_source_cs.glsl"},
                         Case{"BadBindingCS", "WrongCS", "has binding 3, expected 0"}}) {
        pf::ComputeProgram cs(c.program);
        pf::GpuBuffer data(1, 4);
        cs.SetBuffer(0, "Data", data);
        const int before = backend->failedKernels();
        // Dispatch returns true because the bindings are valid; the build failure is seen only
        // through the backend's failure count and last error.
        EXPECT_TRUE(cs.Dispatch(0, 1, 1, 1)) << "the front end accepted it";
        EXPECT_EQ(backend->failedKernels(), before + 1) << c.program;
        EXPECT_NE(backend->lastError().find(c.error), std::string::npos) << backend->lastError();
        // The buffer starts zeroed, so a remaining zero shows that the kernel did not write to it.
        EXPECT_EQ(data.GetData<float>(), std::vector<float>{0.f}) << "nothing ran";
        cs.Dispatch(0, 1, 1, 1);
        EXPECT_EQ(backend->failedKernels(), before + 1) << "a failure is remembered, not retried";
    }
    // Prepare reports through its return value whether a program can be built, so a caller can
    // find out before dispatching.
    EXPECT_FALSE(backend->Prepare(*pf::ComputeDevice::FindProgram("NoSuchSourceCS")));
    EXPECT_TRUE(backend->Prepare(*pf::ComputeDevice::FindProgram("TestCS"))) << backend->lastError();
    EXPECT_EQ(device().DrainErrors(), 0);
}

TEST_F(GlBackendTest, EveryGlObjectIsReleased) {
    {
        pf::ComputeProgram cs("TestCS");
        const uint8_t px[4] = {1, 2, 3, 4};
        cs.SetTexture(cs.FindKernel("SampleCS"), "_Tex",
                      pf::TextureView{1, 1, pf::TexelFormat::RGBA8, px, false, 0});
        std::vector<pf::GpuBuffer> bufs;
        for (int i = 0; i < 5; ++i) bufs.emplace_back(16, 4);
        bufs[0].RequestReadback([](const pf::ReadbackResult&) {});
        // The request above is still pending, yet the count covers just the five buffers in the
        // vector.
        EXPECT_EQ(backend->liveBuffers(), 5);
        EXPECT_EQ(backend->liveTextures(), 1);
        // The readback is finished before the scope ends, so the zero counts below are checked
        // with no request outstanding.
        PumpUntilDone();
    }
    EXPECT_EQ(backend->liveBuffers(), 0);
    EXPECT_EQ(backend->liveTextures(), 0);
    // A buffer still held when the backend goes is not deleted twice, and reports itself invalid.
    pf::GpuBuffer held(4, 4);
    // From here on backend must not be used, as the shutdown ends it; only the GL test device is
    // still asked for errors.
    pf::ComputeDevice::Shutdown();
    EXPECT_FALSE(held.IsValid());
    held.Release();
    EXPECT_EQ(device().DrainErrors(), 0);
}

}  // namespace

namespace {

// What a phone that offers only the GLES 3.1 minimums could run: the grid kernels fit, the
// kernels with six buffers or groups of 256 do not, and the backend refuses them before
// compiling (the program then stays on the CPU).
TEST(GlLimits, KernelsAreHeldAgainstTheGles31Minimums) {
    // The check compares a kernel's description with a set of numbers, so this test needs neither
    // the GL fixture nor a context.
    const pf::GlComputeLimits minimum = pf::Gles31MinimumLimits();
    struct Case {
        pf::KernelDesc kernel;
        const char* shortfall;
    };
    auto slots = [](int n) {
        std::vector<pf::BufferSlotDesc> s;
        for (int i = 0; i < n; ++i) s.push_back({"B", 4, pf::BufferAccess::Read});
        return s;
    };
    // An empty shortfall means the kernel fits. Group size is judged by the product of its sides:
    // Tile is 16 x 16 = 256 threads and is refused, although each side alone is below 128.
    const Case cases[] = {
        {{"Grid", {64, 1, 1}, slots(3), {}, nullptr}, ""},
        {{"Integrate", {64, 1, 1}, slots(6), {}, nullptr}, "needs 6 storage blocks, the context offers 4"},
        {{"Sort", {256, 1, 1}, slots(1), {}, nullptr}, "needs groups of 256 threads, the context offers 128"},
        {{"Tile", {16, 16, 1}, slots(2), {}, nullptr}, "needs groups of 256 threads, the context offers 128"},
        {{"Deep", {1, 1, 65}, slots(1), {}, nullptr}, "needs groups of 65 threads, the context offers 128"},
    };
    for (const Case& c : cases) EXPECT_EQ(pf::KernelLimitShortfall(c.kernel, minimum), c.shortfall) << c.kernel.name;
}

}  // namespace
