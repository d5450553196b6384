#include "fluid/fluid_test_world.h"

#include "platform/compute/cpu/cpu_backend.h"
#include "platform/input/scripted_input_source.h"
#include "shaders/cpu/simd_form.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The same seed and input give bit-identical particles whatever the number of compute threads,
// in the AVX2 form of the kernels' vector loops and in the baseline form (the one machines
// without AVX2, such as phones, run).
std::vector<PtclDataStruct> RunWithThreads(int threads, bool baselineSimd = false) {
    shaders::UseBaselineSimd(baselineSimd);
    FluidWorldConfig c;
    c.threads = threads;
    c.seed = 42;
    FluidTestWorld w(c);
    pf::ScriptedInputSource script;
    EXPECT_TRUE(script.LoadText(R"({"events":[
        {"t":0.3,"type":"tilt","x":0.3,"y":-0.66,"z":-0.69},
        {"t":0.6,"type":"tilt","x":-0.2,"y":-0.7,"z":-0.69},
        {"t":0.9,"type":"orientation","value":3}]})"));
    pf::Input::AddSource(&script);
    for (int f = 0; f < 90; ++f) {
        if (f == 20) w.scene.tch->TchEnd({1.f, 3.f}, 0.1f, 0.f);
        if (f >= 30 && f < 50)
            w.scene.tch->TchDrag({-2.f, 0.f}, {-2.f + 0.1f * float(f - 29), 0.f}, 0.1f, 0.3f);
        w.Run(1);
    }
    pf::Input::RemoveSource(&script);
    shaders::UseBaselineSimd(false);
    return w.Particles();
}

TEST(Determinism, EveryThreadCountGivesTheSameBitsInEitherVectorForm) {
    const struct {
        bool baseline;
        std::vector<int> threads;
    } forms[] = {{false, {1, 2, 4, 7}}, {true, {1, 3}}};
    for (const auto& f : forms) {
        const auto one = RunWithThreads(f.threads[0], f.baseline);
        ASSERT_FALSE(one.empty());
        for (size_t t = 1; t < f.threads.size(); ++t) {
            const auto other = RunWithThreads(f.threads[t], f.baseline);
            ASSERT_EQ(other.size(), one.size());
            EXPECT_EQ(std::memcmp(one.data(), other.data(), one.size() * sizeof(PtclDataStruct)), 0)
                << f.threads[t] << " threads" << (f.baseline ? ", baseline form" : "");
        }
    }
    pf::ComputeDevice::SetThreadCount(2);
}

// The CPU backend may run a queue of dispatches together (the sort's); the app's particles must
// come out as if every dispatch had run alone.
TEST(Determinism, BatchedDispatchesGiveTheBitsOfDispatchesOneByOne) {
    pf::CpuBackend::SetBatching(false);
    const auto plain = RunWithThreads(3);
    pf::CpuBackend::SetBatching(true);
    const auto batched = RunWithThreads(3);
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(batched.size(), plain.size());
    EXPECT_EQ(std::memcmp(plain.data(), batched.data(), plain.size() * sizeof(PtclDataStruct)), 0);
    pf::ComputeDevice::SetThreadCount(2);
}

}  // namespace
