// Labels really reach the screen: English and Japanese text drawn through the canvas renderer on a
// headless GL device leave glyph pixels inside their rects and nowhere else. The frame is saved as
// ui_text_pixels.png in the test's working directory for a look.
#include "platform/gfx/gfx_device.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/gfx/screenshot.h"
#include "platform/gfx/shader.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_renderer.h"
#include "support/test_gl.h"
#include "support/ui_scene_fixture.h"

#include <unistd.h>

#include <string>

namespace {

constexpr int kDevW = 400, kDevH = 300;

class TextPixelsTest : public uitest::UISceneTest {
protected:
    void SetUp() override {
        UISceneTest::SetUp();
        std::string error;
        device = pf::GfxDevice::Create(
            {.headless = true, .width = kDevW, .height = kDevH, .es = TestWantsGles()}, &error);
        if (!device) GTEST_SKIP() << "no headless GL: " << error;
        if (!pf::Font::Default()) GTEST_SKIP() << "system fonts not installed";
        pf::Canvas::SetScreenSizeOverride({float(kDevW), float(kDevH)});
        pf::Canvas::UpdateCanvases();
    }
    void TearDown() override {
        renderer.reset();
        pipeline.reset();
        device.reset();
        UISceneTest::TearDown();
    }
    pf::Text* Label(const char* name, const char* text, pf::Rect px, pf::Rgba color) {
        pf::GameObject* go = MakeRect(name, px);
        auto* t = go->AddComponent<pf::Text>();
        t->SetText(text);
        t->SetFontSize(36);
        t->SetColor(color);
        t->SetAlignment(pf::TextAnchor::MiddleCenter);
        return t;
    }
    pf::Image Render() {
        pipeline = std::make_unique<pf::RenderPipeline>(device.get());
        renderer = std::make_unique<pf::UIRenderer>();
        renderer->Install(*pipeline);
        pf::CameraData cam;
        cam.backgroundColor = {0.f, 0.f, 0.f, 1.f};
        cam.postProcessing = false;
        pipeline->RenderFrame(cam);
        pf::Image img = pf::ReadScreen(*device);
        EXPECT_EQ(device->DrainErrors(), 0);
        return img;
    }
    // Pixels in a screen rect (origin bottom left) whose green channel differs from the backdrop.
    static int InkIn(const pf::Image& img, pf::Rect r, int backdropG) {
        int n = 0;
        for (int y = int(r.y); y < int(r.yMax()); ++y) {
            const int row = img.height - 1 - y;  // screenshots are top row first
            for (int x = int(r.x); x < int(r.xMax()); ++x) {
                if (std::abs(int(img.pixel(x, row)[1]) - backdropG) > 40) ++n;
            }
        }
        return n;
    }

    std::unique_ptr<pf::GfxDevice> device;
    std::unique_ptr<pf::RenderPipeline> pipeline;
    std::unique_ptr<pf::UIRenderer> renderer;
};

TEST_F(TextPixelsTest, EnglishAndJapaneseLabelsDrawGlyphsInsideTheirRects) {
    // A dark blue panel over the scene, then two white labels on it.
    auto* panel = MakeImage("panel", {0, 0, float(kDevW), float(kDevH)})->GetComponent<pf::UIImage>();
    panel->SetColor({0.1f, 0.1f, 0.3f, 1.f});
    const pf::Rect en{20, 180, 360, 80}, ja{20, 40, 360, 80};
    Label("en", "Next look", en, {1, 1, 1, 1});
    Label("ja", "\xE3\x81\xBE\xE3\x81\x9C\xE3\x82\x8B \xE6\xB5\x81\xE4\xBD\x93", ja,
          {1, 1, 1, 1});  // まぜる 流体

    pf::Image img = Render();
    ASSERT_EQ(img.width, kDevW);
    // Kept for a look by eye, in the test's temporary folder rather than wherever the test runs.
    const std::string shot = ::testing::TempDir() + "ui_text_pixels_" + std::to_string(::getpid()) + ".png";
    EXPECT_TRUE(pf::SavePng(shot, img)) << shot;
    EXPECT_GE(renderer->lastDrawCount(), 2) << "the panel and the glyph batch";

    const int backdropG = img.pixel(5, 5)[1];
    EXPECT_NEAR(backdropG, int(0.1f * 255), 3) << "the panel colour reaches the screen";
    const int inkEn = InkIn(img, en, backdropG), inkJa = InkIn(img, ja, backdropG);
    EXPECT_GT(inkEn, 300) << "English glyphs drawn";
    EXPECT_GT(inkJa, 300) << "Japanese glyphs drawn (from the fallback face)";
    // Nothing outside the labels: the strip between them and the margins stay panel coloured.
    EXPECT_EQ(InkIn(img, {20, 125, 360, 50}, backdropG), 0);
    EXPECT_EQ(InkIn(img, {0, 0, 15, float(kDevH)}, backdropG), 0);
}

TEST_F(TextPixelsTest, HiddenGroupDrawsNothingAndHalfAlphaBlends) {
    auto* img = MakeImage("square", {100, 100, 100, 100});
    img->GetComponent<pf::UIImage>()->SetColor({1, 1, 1, 1});
    auto* group = img->AddComponent<pf::CanvasGroup>();
    group->SetAlpha(0.5f);
    pf::Image shot = Render();
    EXPECT_NEAR(shot.pixel(150, kDevH - 1 - 150)[0], 128, 3) << "white at half alpha over black";
    EXPECT_EQ(shot.pixel(50, kDevH - 1 - 50)[0], 0);
    group->SetAlpha(0.f);
    shot = Render();
    EXPECT_EQ(shot.pixel(150, kDevH - 1 - 150)[0], 0);
}

}  // namespace
