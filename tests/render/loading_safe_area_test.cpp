// The loading screen keeps inside the vertical safe area; its width stays the whole screen.
#include "platform/device/screen.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "render/ui_scrn_safe_area_for_loading_scene.h"

#include <gtest/gtest.h>

using namespace pf;

namespace {

class LoadingSafeArea : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Init({});
        Screen::Reset();
        MakeLoadingScreen();
    }
    // Overwrites go and rt, so a caller that already has a screen must destroy it first. The
    // anchors are not checked until an Engine::Step() has let the component run.
    void MakeLoadingScreen() {
        go = GameObject::CreateUI("SafeArea");
        go->AddComponent<UIScrnSafeAreaForLoadingScene>();
        rt = go->rectTransform();
    }
    void TearDown() override {
        Engine::Shutdown();
        Screen::Reset();
    }
    GameObject* go = nullptr;
    RectTransform* rt = nullptr;
};

TEST_F(LoadingSafeArea, VerticalInsetsMoveTheAnchorsAndTheSidesStayAtTheEdges) {
    struct Case {
        const char* what;
        int w, h;
        Rect safe;
        Vec2 min, max;
    };
    // Rectangles are x, y, width, height, with y from the bottom. Anchors are the bottom and top
    // edges over the screen height: 60 / 2400 = 0.025 and (60 + 2220) / 2400 = 0.95. In landscape
    // the left inset of 120 is ignored, while 54 / 1080 = 0.05 still counts.
    const Case cases[] = {
        {"no inset", 1080, 2400, {0, 0, 1080, 2400}, {0, 0}, {1, 1}},
        {"notch at the top only", 1080, 2400, {0, 0, 1080, 2280}, {0, 0}, {1, 0.95f}},
        {"notch and home bar", 1080, 2400, {0, 60, 1080, 2220}, {0, 0.025f}, {1, 0.95f}},
        {"landscape, notch at the left", 2400, 1080, {120, 54, 2280, 1026}, {0, 0.05f}, {1, 1}},
        {"empty: the whole screen", 720, 1280, {0, 0, 0, 0}, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen::ReportSafeArea(c.safe);
        Screen::ReportSize(c.w, c.h);
        // A fresh loading screen each time: it looks again only when the screen size changes.
        Object::Destroy(go);
        MakeLoadingScreen();
        Engine::Step();
        EXPECT_FLOAT_EQ(rt->anchorMin().x, c.min.x);
        EXPECT_FLOAT_EQ(rt->anchorMin().y, c.min.y);
        EXPECT_FLOAT_EQ(rt->anchorMax().x, c.max.x);
        EXPECT_FLOAT_EQ(rt->anchorMax().y, c.max.y);
    }
}

TEST_F(LoadingSafeArea, WaitsForAKnownScreenSize) {
    // Values the component would not produce itself, so that anchors left alone can be told from
    // anchors set to the whole screen.
    rt->SetAnchorMin({0.2f, 0.2f});
    rt->SetAnchorMax({0.8f, 0.8f});
    Engine::Step();  // size still 0 x 0: nothing to divide by
    EXPECT_EQ(rt->anchorMin(), Vec2(0.2f, 0.2f));
    Screen::ReportSize(1000, 2000);
    Screen::ReportSafeArea({0, 100, 1000, 1800});
    Engine::Step();
    // 100 / 2000 = 0.05 at the bottom and (100 + 1800) / 2000 = 0.95 at the top.
    EXPECT_FLOAT_EQ(rt->anchorMin().y, 0.05f);
    EXPECT_FLOAT_EQ(rt->anchorMax().y, 0.95f);
    EXPECT_FLOAT_EQ(rt->anchorMax().x, 1.f);
    // Turned: a new size, so the new insets are taken.
    Screen::ReportSize(2000, 1000);
    Screen::ReportSafeArea({100, 0, 1800, 1000});
    Engine::Step();
    EXPECT_FLOAT_EQ(rt->anchorMin().y, 0.f);
    EXPECT_FLOAT_EQ(rt->anchorMax().y, 1.f);
    // The inset of 100 on a width of 2000 would give 0.05 if the sides followed the safe area.
    EXPECT_FLOAT_EQ(rt->anchorMin().x, 0.f);
}

}  // namespace
