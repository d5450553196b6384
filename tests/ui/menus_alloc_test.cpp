// While a menu is open and idle, a frame allocates nothing: the scroll view's step, the spinning
// selection mark, the slider knobs, the input module and (where GL is there) building and drawing
// the canvas, with its clipped scroll list. This program counts the calls of the global allocation
// functions (support/counting_allocator).
#include "platform/gfx/gfx_device.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/ui/ui_renderer.h"
#include "support/counting_allocator.h"
#include "ui/main_ui_scene.h"
#include "ui/ui_test_support.h"

namespace {

using namespace uitest;

class MenusAllocTest : public MenuTest {};

TEST_F(MenusAllocTest, AnOpenIdleMenuAllocatesNothingPerFrame) {
    std::string error;
    auto device = pf::GfxDevice::Create({.headless = true, .width = int(kW), .height = int(kH)}, &error);
    std::unique_ptr<pf::RenderPipeline> pipeline;
    pf::UIRenderer renderer;
    if (device) {
        pipeline = std::make_unique<pf::RenderPipeline>(device.get());
        renderer.Install(*pipeline);
    }
    pf::CameraData cam;
    cam.postProcessing = false;
    for (int page : {PAGE_LOOKS, PAGE_SETTINGS}) {
        MainUiHooks hooks;
        hooks.startPage = page;
        MainUiScene ui = BuildMainUiScene(hooks);
        ui.eventSystem->GetComponent<pf::EventSystem>()->SetInputOverride(&input);
        const auto frame = [&] {
            Frame();
            if (pipeline) pipeline->RenderFrame(cam);
        };
        for (int i = 0; i < 60; ++i) frame();  // the page fades in; pools, atlases and lists warm up
        long allocations = 0;
        {
            testsupport::CountAllocations counting;
            for (int i = 0; i < 120; ++i) frame();
            allocations = counting.count();
        }
        EXPECT_EQ(allocations, 0) << "page " << page << (device ? " (drawn)" : " (no GL: not drawn)");
        pf::Object::DestroyImmediate(ui.canvas);
        pf::Object::DestroyImmediate(ui.eventSystem);
    }
}

}  // namespace
