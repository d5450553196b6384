// Canvas scaling and rect-transform layout under a scaled screen-space canvas: anchors, pivots and
// sizes give the expected pixel rects.
#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "support/ui_scene_fixture.h"

#include <cmath>

namespace {

using pf::Rect;
using pf::Vec2;

// Checks the scale a canvas takes from its screen size, then the pixel rects that follow from it.
// The first test calls the scale function directly with a table of sizes. The others go through a
// CanvasScaler: they set its fields, override the screen size, call UpdateCanvases() and only then
// read corners through PixelRect(). That order matters, because the expected rects are multiples
// of the scale found in the update.
TEST(CanvasScale, FactorFollowsModeAndScreen) {
    struct Case {
        const char* name;
        pf::ScaleMode mode;
        pf::ScreenMatchMode match;
        Vec2 screen, ref;
        float matchWH;
        float want;
    };
    using M = pf::ScreenMatchMode;
    using S = pf::ScaleMode;
    // Expand takes the smaller of the two screen-to-reference ratios and Shrink the larger: 1080 /
    // 1000 = 1.08 and 1920 / 1000 = 1.92. A zero screen or reference gives 1 instead of a zero or
    // infinite scale.
    const Case cases[] = {
        {"constant", S::ConstantPixelSize, M::MatchWidthOrHeight, {1080, 1920}, {1000, 1000}, 0, 1.5f},
        {"match width", S::ScaleWithScreenSize, M::MatchWidthOrHeight, {1080, 1920}, {540, 960}, 0, 2.f},
        {"match height", S::ScaleWithScreenSize, M::MatchWidthOrHeight, {1080, 1920}, {1080, 960}, 1, 2.f},
        // Halfway between x1 and x4 in log space is x2.
        {"match half", S::ScaleWithScreenSize, M::MatchWidthOrHeight, {1000, 4000}, {1000, 1000}, 0.5f, 2.f},
        {"expand portrait", S::ScaleWithScreenSize, M::Expand, {1080, 1920}, {1000, 1000}, 0, 1.08f},
        {"expand landscape", S::ScaleWithScreenSize, M::Expand, {1920, 1080}, {1000, 1000}, 0, 1.08f},
        {"shrink", S::ScaleWithScreenSize, M::Shrink, {1080, 1920}, {1000, 1000}, 0, 1.92f},
        {"zero screen", S::ScaleWithScreenSize, M::Expand, {0, 0}, {1000, 1000}, 0, 1.f},
        {"zero reference", S::ScaleWithScreenSize, M::Expand, {1080, 1920}, {0, 1000}, 0, 1.f},
    };
    for (const Case& c : cases) {
        // The last argument is the constant mode's own factor. Only the first row wants 1.5, so
        // any other row that picked it up would fail.
        EXPECT_NEAR(pf::ComputeCanvasScale(c.mode, c.match, c.screen, c.ref, c.matchWH, 1.5f), c.want, 1e-4f)
            << c.name;
    }
}

class LayoutTest : public uitest::UISceneTest {
protected:
    // World corners of a rect transform as a pixel rect.
    static Rect PixelRect(pf::RectTransform* rt) {
        pf::Vec3 c[4];
        rt->GetWorldCorners(c);
        // Corners 0 and 2 are opposite each other, which is enough for a rect that is not rotated.
        return Rect::MinMax({c[0].x, c[0].y}, {c[2].x, c[2].y});
    }
};

TEST_F(LayoutTest, AnchorsPivotAndSizeGivePixelRectsUnderScaledCanvas) {
    // A 1080 x 1920 screen against a square 1000 reference, expanded: 1.08 px per canvas unit,
    // and the canvas measures 1000 x 1777.8 units.
    auto* scaler = canvasGo->AddComponent<pf::CanvasScaler>();
    scaler->screenMatchMode = pf::ScreenMatchMode::Expand;
    scaler->referenceResolution = {1000, 1000};
    pf::Canvas::SetScreenSizeOverride({1080, 1920});
    pf::Canvas::UpdateCanvases();
    ASSERT_NEAR(canvas->scaleFactor(), 1.08f, 1e-5f);
    EXPECT_EQ(PixelRect(canvas->rectTransform()), (Rect{0, 0, 1080, 1920}));

    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, pos, size;
        Rect want;  // pixels
    };
    const float s = 1.08f;
    // Where the anchors meet, size is the rect's own size: 100 units give 108 px, starting at 540
    // - 54 = 486. Where they are apart, size is added to the span between them: -40 leaves 1080 -
    // 43.2 = 1036.8 px, with 21.6 px free on each side.
    const Case cases[] = {
        {"centred fixed", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50},
         {540 - 50 * s, 960 - 25 * s, 100 * s, 50 * s}},
        {"stretch full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
        {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -100},
         {20 * s, 50 * s, 1080 - 40 * s, 1920 - 100 * s}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 100}, {10 * s, 20 * s, 200 * s, 100 * s}},
        {"top-right pivot", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100},
         {1080 - 210 * s, 1920 - 110 * s, 200 * s, 100 * s}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 120}, {0, 30 * s, 1080, 120 * s}},
        {"pivot shifts around anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 100},
         {540, 960 - 100 * s, 100 * s, 100 * s}},
    };
    for (const Case& c : cases) {
        pf::GameObject* go = pf::GameObject::CreateUI(c.name, canvasGo);
        pf::RectTransform* rt = go->rectTransform();
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.pos);
        rt->SetSizeDelta(c.size);
        // Read without another UpdateCanvases(), so the setters alone must be enough to move the
        // corners.
        const Rect got = PixelRect(rt);
        EXPECT_NEAR(got.x, c.want.x, 0.01f) << c.name;
        EXPECT_NEAR(got.y, c.want.y, 0.01f) << c.name;
        EXPECT_NEAR(got.width, c.want.width, 0.01f) << c.name;
        EXPECT_NEAR(got.height, c.want.height, 0.01f) << c.name;
    }
}

TEST_F(LayoutTest, ScreenResizeRelaysOutChildrenAtOnce) {
    auto* scaler = canvasGo->AddComponent<pf::CanvasScaler>();
    scaler->screenMatchMode = pf::ScreenMatchMode::Expand;
    scaler->referenceResolution = {1000, 1000};
    pf::GameObject* bar = pf::GameObject::CreateUI("bar", canvasGo);
    pf::RectTransform* rt = bar->rectTransform();
    // Both anchors and the pivot lie on the top edge, so the bar hangs 100 units down from it; a
    // zero width delta keeps it as wide as the canvas.
    rt->SetAnchorMin({0, 1});
    rt->SetAnchorMax({1, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetSizeDelta({0, 100});

    // Expand picks min(500 / 1000, 1000 / 1000) = 0.5, so 100 units are 50 px and the bar starts
    // at 1000 - 50 = 950.
    pf::Canvas::SetScreenSizeOverride({500, 1000});  // 0.5 px per unit
    pf::Canvas::UpdateCanvases();
    EXPECT_EQ(PixelRect(rt), (Rect{0, 950, 500, 50}));
    pf::Canvas::SetScreenSizeOverride({2000, 1000});  // landscape: 1 px per unit
    pf::Canvas::UpdateCanvases();
    EXPECT_EQ(PixelRect(rt), (Rect{0, 900, 2000, 100}));
}

}  // namespace
