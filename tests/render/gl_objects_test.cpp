// The program's GL objects over changes of look, screen size and orientation, with the fluid on
// the GL compute backend and drawn straight from its buffers: after one round of changes, a second
// identical round leaves exactly as many buffers, programs, textures and framebuffers alive
// (shader variants compiled in the first round stay cached, which is not a leak).
#include "contents/cont_setting.h"
#include "contents/content_m.h"
#include "platform/compute/compute_device.h"
#include "platform/compute/gl/gl_backend.h"
#include "platform/device/virtual_device.h"
#include "render/draw_ptcl.h"
#include "render/look_world.h"
#include "support/test_gl.h"

#include <gtest/gtest.h>

namespace {

TEST(GlObjects, NothingLeaksAcrossContentChangesResizesAndRotations) {
    LookWorld world(
        {.width = 180, .height = 400, .particles = 4096, .es = TestWantsGles(), .gpuCompute = true});
    if (!world.hasRenderer() || !world.onGpu()) GTEST_SKIP() << "no GL compute: " << world.error();
    auto* gl = dynamic_cast<pf::GlBackend*>(&pf::ComputeDevice::backend());
    ASSERT_NE(gl, nullptr);
    const std::vector<ContSetting*>& looks = world.parts().content->ContList();
    ASSERT_GE(looks.size(), 2u);
    world.RunRendered(2);

    auto round = [&] {
        for (size_t i = 0; i < 3 && i < looks.size(); ++i) {
            looks[i]->Selected();
            world.RunRendered(2);
        }
        pf::VirtualDevice::SetSize(220, 400);  // a resize that keeps the particles' buffers
        world.RunRendered(2);
        pf::VirtualDevice::Turn(pf::DeviceOrientation::LandscapeLeft);
        world.RunRendered(2);
        pf::VirtualDevice::Turn(pf::DeviceOrientation::Portrait);
        pf::VirtualDevice::SetSize(180, 400);
        world.RunRendered(2);
    };
    round();
    const pf::GfxDevice::LiveObjects first = world.render()->device().CountLiveObjects();
    const int firstBuffers = gl->liveBuffers(), firstTextures = gl->liveTextures();
    round();
    const pf::GfxDevice::LiveObjects second = world.render()->device().CountLiveObjects();
    EXPECT_EQ(second.buffers, first.buffers);
    EXPECT_EQ(second.programs, first.programs);
    EXPECT_EQ(second.textures, first.textures);
    EXPECT_EQ(second.framebuffers, first.framebuffers);
    EXPECT_EQ(gl->liveBuffers(), firstBuffers);
    EXPECT_EQ(gl->liveTextures(), firstTextures);
    EXPECT_GT(gl->liveBuffers(), 10) << "the fluid and the grid hold their buffers on the GPU";
    EXPECT_EQ(gl->failedKernels(), 0) << gl->lastError();
    EXPECT_EQ(world.parts().drawPtcl->ptclUploads(), 0u) << "drawn straight from the solver's buffer";
    EXPECT_EQ(world.render()->device().DrainErrors(), 0);
}

}  // namespace
