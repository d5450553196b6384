/*
 * Gives rendering tests a shared headless GL device and a way to inject drawing code into a frame.
 * A test adds lambdas to a feature, the pipeline asks the feature for its passes, and each pass
 * calls its lambda with the render context. The device lives in static members for a whole suite,
 * while size and shader globals are reset before each test and GL errors are checked after it.
 */
#pragma once
// One headless device per test suite, and small helpers that turn a lambda into a render pass.
#include "platform/gfx/gfx_device.h"
#include "platform/gfx/material.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/gfx/screenshot.h"
#include "support/test_gl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gfxtest {

constexpr int kW = 64;
constexpr int kH = 128;

class LambdaPass : public pf::RenderPass {
public:
    using Fn = std::function<void(pf::RenderContext&, const pf::CameraData&)>;
    LambdaPass(pf::RenderPassEvent e, Fn fn) : pf::RenderPass(e), _fn(std::move(fn)) {}
    void Execute(pf::RenderContext& ctx, const pf::CameraData& cam) override { _fn(ctx, cam); }

private:
    Fn _fn;
};

// Owns its passes but queues raw pointers, so it must outlive the frame that runs them.
class LambdaFeature : public pf::RenderFeature {
public:
    LambdaPass& Add(pf::RenderPassEvent e, LambdaPass::Fn fn) {
        _passes.push_back(std::make_unique<LambdaPass>(e, std::move(fn)));
        // The reference survives later Add calls, because the vector moves only the pointers and
        // not the passes.
        return *_passes.back();
    }
    void AddRenderPasses(pf::RenderPassQueue& q, const pf::CameraData&) override {
        for (auto& p : _passes) q.EnqueuePass(p.get());
    }

private:
    std::vector<std::unique_ptr<LambdaPass>> _passes;
};

class GfxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pf::ShaderLibrary::Default().AddSearchPath(GFX_TEST_SHADER_DIR);
        s_device = pf::GfxDevice::Create({.headless = true, .width = kW, .height = kH, .es = TestWantsGles()},
                                         &s_error);
    }
    static void TearDownTestSuite() { s_device.reset(); }
    void SetUp() override {
        // Without a GL context the tests are skipped, not failed. TearDown still runs after a
        // skip, which is why it checks the device again.
        if (!s_device) GTEST_SKIP() << "no headless GL: " << s_error;
        s_device->Resize(kW, kH);
        // Global shader state, such as a keyword one test enabled, would otherwise change the next
        // test's pixels.
        pf::Shader::ResetGlobals();
    }
    void TearDown() override {
        if (s_device) {
            EXPECT_EQ(s_device->DrainErrors(), 0) << "GL errors during the test";
        }
    }

    pf::GfxDevice& device() { return *s_device; }
    std::shared_ptr<pf::Material> TriMaterial(pf::Vec4 color) {
        auto m = std::make_shared<pf::Material>(pf::ShaderLibrary::Default().Find("test_tri"));
        m->SetVector("_Color", color);
        return m;
    }
    // A storage buffer of clip-space vertices.
    static std::shared_ptr<pf::StorageBuffer> Verts(const std::vector<pf::Vec4>& v) {
        auto b = pf::StorageBuffer::Create(int(v.size()), sizeof(pf::Vec4));
        b->SetData(v.data(), v.size() * sizeof(pf::Vec4));
        return b;
    }
    static std::vector<pf::Vec4> FullScreenQuad() {
        // Two triangles written out as six vertices, since the draw uses no index list.
        return {{-1, -1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}, {-1, -1, 0, 1}, {1, 1, 0, 1}, {-1, 1, 0, 1}};
    }

    static inline std::unique_ptr<pf::GfxDevice> s_device;
    static inline std::string s_error;
};

inline pf::CameraData CameraWithBackground(pf::Rgba bg) {
    pf::CameraData c;
    c.backgroundColor = bg;
    return c;
}

// Display value (0..255) of a linear colour channel, as the screen stores it.
inline int Encoded(float linear) {
    // The sRGB curve, with its straight segment near black: 0.5 gives about 0.735, which is stored
    // as 188.
    float c = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.f / 2.4f) - 0.055f;
    return int(std::lround(std::clamp(c, 0.f, 1.f) * 255.f));
}

}  // namespace gfxtest
