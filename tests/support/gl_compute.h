#pragma once
// Tests that run the compute programs on the GL backend: one small headless GL device per test
// suite, and a switch of the compute device between the CPU and the GL backend, so one test can
// run the same work on both and compare. The device is desktop GL 4.3 unless the environment
// variable SLOSH_TEST_GL is "es", which asks for GLES 3.1 (the CTest entries ending in _es).
#include "platform/compute/compute_device.h"
#include "platform/compute/gl/gl_backend.h"
#include "platform/gfx/gfx_device.h"

#include "support/test_gl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace gltest {

inline bool WantsEs() {
    return TestWantsGles();
}

class GlComputeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_device =
            pf::GfxDevice::Create({.headless = true, .width = 16, .height = 16, .es = WantsEs()}, &s_error);
    }
    static void TearDownTestSuite() {
        pf::ComputeDevice::Shutdown();
        s_device.reset();
    }
    void SetUp() override {
        if (!s_device) GTEST_SKIP() << "no headless GL: " << s_error;
    }
    void TearDown() override { pf::ComputeDevice::Shutdown(); }

    static void UseCpu() { pf::ComputeDevice::Init({pf::ComputeBackendKind::Cpu, 2}); }
    // The GL backend as the compute device; null (the test fails) when it cannot be made.
    static pf::GlBackend* UseGl() {
        std::string error;
        auto b = pf::GlBackend::Create(&error);
        EXPECT_TRUE(b) << error;
        pf::GlBackend* raw = b.get();
        pf::ComputeDevice::Init(std::move(b));
        return raw;
    }
    static pf::GlBackend* gl() { return dynamic_cast<pf::GlBackend*>(&pf::ComputeDevice::backend()); }
    pf::GfxDevice& device() { return *s_device; }

    static inline std::unique_ptr<pf::GfxDevice> s_device;
    static inline std::string s_error;
};

}  // namespace gltest
