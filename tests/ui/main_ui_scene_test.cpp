// The main scene's on-screen UI: buttons fire their actions and keep their touches from the fluid,
// free screen goes to the touch area and fades the buttons while held, and the row is drawn.
#include "ui/main_ui_scene.h"

#include "input/ui_hide_sc_btns.h"
#include "input/ui_whole_touch_area.h"
#include "platform/gfx/gfx_device.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/gfx/screenshot.h"
#include "platform/input/input.h"
#include "platform/input/input_hook.h"
#include "platform/scene/time.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_renderer.h"
#include "render/quality_m.h"
#include "support/test_gl.h"
#include "ui/ui_keys_help.h"
#include "ui/ui_pre_draw.h"
#include "ui/ui_pref_btns.h"
#include "ui/ui_swap_contents.h"
#include "ui/ui_toggle_show.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using namespace uitest;

class MainUiSceneTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        hooks.nextLook = [this] { ++next; };
        hooks.resetFluid = [this] { ++reset; };
        hooks.toggleAutoTap = [this] { return autoOn = !autoOn; };
        ui = BuildMainUiScene(hooks);
        ui.eventSystem->GetComponent<pf::EventSystem>()->SetInputOverride(&input);
        Frame();  // the menu root shows its tree before its first frame
    }
    // Centre of a button in screen pixels.
    pf::Vec2 Centre(pf::GameObject* b) {
        pf::Vec3 c[4];
        b->rectTransform()->GetWorldCorners(c);
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
    void Tap(pf::Vec2 p) {
        Down(1, p);
        Frame();
        Up(1);
        Frame();
    }
    float RowAlpha() {
        return ui.buttons->transform()
            ->GetChild(0)
            ->GetChild(0)
            ->gameObject()
            ->GetComponent<pf::CanvasGroup>()
            ->alpha();
    }

    MainUiHooks hooks;
    MainUiScene ui;
    int next = 0, reset = 0;
    bool autoOn = false;
};

TEST_F(MainUiSceneTest, EachButtonFiresItsOwnActionAndNotTheFluid) {
    std::vector<bool> focus;
    UIWholeTouchArea::AddEvtFocused(HCallback<bool>([&](bool f) { focus.push_back(f); }));
    Tap(Centre(ui.nextButton));
    Tap(Centre(ui.resetButton));
    Tap(Centre(ui.resetButton));
    EXPECT_EQ(next, 1);
    EXPECT_EQ(reset, 2);
    const pf::Rgba idle = ui.autoTapLabel->color();
    Tap(Centre(ui.autoTapButton));
    EXPECT_TRUE(autoOn);
    EXPECT_NE(ui.autoTapLabel->color(), idle) << "the label shows the tapper is on";
    Tap(Centre(ui.autoTapButton));
    EXPECT_FALSE(autoOn);
    EXPECT_EQ(ui.autoTapLabel->color(), idle);
    EXPECT_TRUE(focus.empty()) << "touches on buttons never reach the touch area";
}

TEST_F(MainUiSceneTest, TouchingTheFluidFadesTheButtonsUntilRelease) {
    EXPECT_EQ(RowAlpha(), 1.f);
    Down(1, {200, 500});
    Frame(8);
    EXPECT_TRUE(ui.touchArea->IsFocused());
    EXPECT_EQ(RowAlpha(), 0.f);
    Tap(Centre(ui.nextButton));  // hidden buttons take no touches: it lands on the area
    EXPECT_EQ(next, 0);
    Up(1);
    Frame(20);
    EXPECT_FALSE(ui.touchArea->IsFocused());
    EXPECT_EQ(RowAlpha(), 1.f);
}

// With "Hide buttons" on, the row must still be reachable: a touch on the fluid brings it back
// (and it stays a moment after the finger lifts, long enough to tap a button), and on a desktop
// moving the mouse or pressing B does the same.
class HiddenButtonsTest : public MainUiSceneTest {
protected:
    void SetUp() override {
        UIHideScBtnsAtIdle::s_fallbackHideBtns = true;
        MainUiSceneTest::SetUp();
        pf::InstallInputHook();  // keys come through the platform input
    }
    void TearDown() override {
        UIHideScBtnsAtIdle::s_fallbackHideBtns = false;
        MainUiSceneTest::TearDown();
        pf::Input::Reset();
    }
    // What reaches the screen: both fades of the row multiplied.
    float ShownAlpha() {
        pf::Transform* fade = ui.buttons->transform()->GetChild(0);
        return fade->gameObject()->GetComponent<pf::CanvasGroup>()->alpha() * RowAlpha();
    }
    static constexpr int LINGER_FRAMES = int(UIHideScBtnsAtIdle::LINGER_SECONDS / 0.05f);
};

TEST_F(HiddenButtonsTest, ATouchOnTheFluidBringsThemBackLongEnoughToTapOne) {
    Frame(10);
    EXPECT_EQ(ShownAlpha(), 0.f);
    Down(1, {200, 500});
    Frame(8);
    EXPECT_NEAR(ShownAlpha(), UIHideScBtnsAtIdle::IDLE_SHOW_ALPHA, 1e-5f) << "shown while touched";
    Up(1);
    Frame(10);
    EXPECT_NEAR(ShownAlpha(), UIHideScBtnsAtIdle::IDLE_SHOW_ALPHA, 1e-5f) << "still there after the lift";
    Tap(Centre(ui.nextButton));
    EXPECT_EQ(next, 1) << "a button of the woken row takes its tap";
    Frame(LINGER_FRAMES + 10);
    EXPECT_EQ(ShownAlpha(), 0.f) << "hidden again once left alone";
    Tap(Centre(ui.nextButton));
    EXPECT_EQ(next, 1) << "a hidden button takes no tap: the touch only wakes the row";
}

TEST_F(HiddenButtonsTest, MouseMovesAndKeyBWakeThemOnADesktop) {
    const struct {
        const char* name;
        std::function<void(uitest::FakeInput&)> wake;
    } cases[] = {
        {"mouse move",
         [](uitest::FakeInput& in) {
             in.mouse += pf::Vec2{30.f, 12.f};
         }},
        {"key B",
         [](uitest::FakeInput&) {
             pf::Input::Push(pf::InputEvent::KeyEvent(pf::InputEvent::Type::KeyDown, pf::Key::B));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame(LINGER_FRAMES + 10);
        ASSERT_EQ(ShownAlpha(), 0.f);
        c.wake(input);
        Frame(8);
        EXPECT_NEAR(ShownAlpha(), UIHideScBtnsAtIdle::IDLE_SHOW_ALPHA, 1e-5f);
        pf::Input::Push(pf::InputEvent::KeyEvent(pf::InputEvent::Type::KeyUp, pf::Key::B));
        Frame(LINGER_FRAMES + 10);
        EXPECT_EQ(ShownAlpha(), 0.f);
    }
}

// ? or F1 shows the keys of a window over everything; the same keys or a tap anywhere hide them
// again, and that tap stirs nothing.
class KeysHelpTest : public MainUiSceneTest {
protected:
    void SetUp() override {
        MainUiSceneTest::SetUp();
        pf::InstallInputHook();
    }
    void TearDown() override {
        MainUiSceneTest::TearDown();
        pf::Input::Reset();
    }
    void Press(pf::Key k) {
        pf::Input::Push(pf::InputEvent::KeyEvent(pf::InputEvent::Type::KeyDown, k));
        Frame();
        pf::Input::Push(pf::InputEvent::KeyEvent(pf::InputEvent::Type::KeyUp, k));
        Frame(10);
    }
};

TEST_F(KeysHelpTest, HelpKeysShowItAndATapHidesIt) {
    ASSERT_TRUE(ui.keysHelp);
    EXPECT_FALSE(ui.keysHelp->IsShown());
    Tap(Centre(ui.nextButton));
    EXPECT_EQ(next, 1) << "hidden, it takes no touch";
    for (const pf::Key k : {pf::Key::F1, pf::Key::Question}) {
        Press(k);
        EXPECT_TRUE(ui.keysHelp->IsShown()) << int(k);
        Press(k);
        EXPECT_FALSE(ui.keysHelp->IsShown()) << int(k) << " hides it again";
    }
    Press(pf::Key::F1);
    std::vector<bool> focus;
    UIWholeTouchArea::AddEvtFocused(HCallback<bool>([&](bool f) { focus.push_back(f); }));
    Tap(Centre(ui.nextButton));
    Frame(10);
    EXPECT_FALSE(ui.keysHelp->IsShown());
    EXPECT_EQ(next, 1) << "the tap that closes it presses nothing below";
    EXPECT_TRUE(focus.empty()) << "nor stirs the fluid";
}

// Every menu page holds the draw quality's automatic checks while it shows; the last one to
// close holds them 4 s more. The pages' pre-draw at start comes and goes the same way.
// A device without haptics hides the switch's row; the rows below close up over it.
class NoHapticsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        PrefBtnServices::hapticSupported = [] { return false; };
        ui = BuildMainUiScene({});
        Frame();
    }
    void TearDown() override {
        PrefBtnServices::hapticSupported = nullptr;
        MenuTest::TearDown();
    }
    MainUiScene ui;
};

TEST_F(NoHapticsTest, SettingsRowsLeaveNoGapWhereTheHiddenRowWas) {
    ui.pages->SetContent(PAGE_SETTINGS, false);
    Frame(3);
    pf::Transform* list = ui.settingsPage->transform();
    for (const char* name : {"Area", "Panel", "View", "Content", "PrefList"})
        if (list) list = list->Find(name);
    ASSERT_TRUE(list);
    std::vector<std::string> shown;
    float lastBottom = 0.f;
    for (int i = 0; i < list->childCount(); ++i) {
        pf::GameObject* row = list->GetChild(i)->gameObject();
        if (!row->activeInHierarchy()) continue;
        pf::RectTransform* rt = row->rectTransform();
        const float top = -rt->anchoredPosition().y, height = rt->sizeDelta().y;
        if (!shown.empty()) {
            EXPECT_NEAR(top - lastBottom, 18.f, 0.5f) << "above " << row->name();
        }
        shown.push_back(row->name());
        lastBottom = top + height;
    }
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Haptic"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "HideBtns"), shown.end());
}

TEST_F(MainUiSceneTest, MenuPagesHoldTheQualityChecksWhileShown) {
    QualityM::ResetForTests();
    Frame(10);
    auto* pre = ui.pages->gameObject()->GetComponent<UIPreDraw>();
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->preDrawn(), 3) << "looks, settings and debug pages";
    EXPECT_FALSE(QualityM::existCanceller()) << "the pre-draw leaves no hold behind";
    for (int page : {PAGE_LOOKS, PAGE_SETTINGS, PAGE_DEBUG}) {
        SCOPED_TRACE("page " + std::to_string(page));
        ui.pages->SetContent(page, true);
        Frame(10);
        EXPECT_TRUE(QualityM::existCanceller());
        ui.pages->SetContent(PAGE_MAIN, true);
        Frame(10);
        EXPECT_FALSE(QualityM::existCanceller());
        EXPECT_GT(QualityM::cancelTimer(), pf::Time::realtimeSinceStartup() + 3.f);
    }
    QualityM::ResetForTests();
}

// The pre-draw lays the hidden pages out while the loading screen covers them: the first time a
// page really opens, no label has to be laid out and no glyph rasterised in that frame.
TEST_F(MainUiSceneTest, PagesOpenedForTheFirstTimeWereLaidOutAlready) {
    std::string error;
    auto device = pf::GfxDevice::Create(
        {.headless = true, .width = int(kW), .height = int(kH), .es = TestWantsGles()}, &error);
    if (!device) GTEST_SKIP() << "no headless GL: " << error;
    pf::Font* font = pf::Font::Default();
    ASSERT_TRUE(font);
    pf::RenderPipeline pipeline(device.get());
    pf::UIRenderer renderer;
    renderer.Install(pipeline);
    pf::CameraData cam;
    cam.postProcessing = false;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
            pipeline.RenderFrame(cam);
        }
    };
    frames(6);
    for (int page : {PAGE_LOOKS, PAGE_SETTINGS}) {
        SCOPED_TRACE("page " + std::to_string(page));
        const uint64_t glyphs = font->atlas().version();
        ui.pages->SetContent(page, true);
        frames(10);
        EXPECT_EQ(font->atlas().version(), glyphs) << "no glyph rasterised on the first opening";
        ui.pages->SetContent(PAGE_MAIN, true);
        frames(10);
    }
    EXPECT_EQ(device->DrainErrors(), 0);
}

TEST_F(MainUiSceneTest, ButtonRowIsDrawn) {
    std::string error;
    auto device = pf::GfxDevice::Create(
        {.headless = true, .width = int(kW), .height = int(kH), .es = TestWantsGles()}, &error);
    if (!device) GTEST_SKIP() << "no headless GL: " << error;
    pf::RenderPipeline pipeline(device.get());
    pf::UIRenderer renderer;
    renderer.Install(pipeline);
    pf::CameraData cam;
    cam.backgroundColor = {0.9f, 0.9f, 0.9f, 1.f};
    cam.postProcessing = false;
    pipeline.RenderFrame(cam);
    pf::Image img = pf::ReadScreen(*device);
    // Kept for a look by eye, in the test's temporary folder rather than wherever the test runs.
    const std::string shot = ::testing::TempDir() + "main_ui_scene_" + std::to_string(::getpid()) + ".png";
    EXPECT_TRUE(pf::SavePng(shot, img)) << shot;
    EXPECT_EQ(device->DrainErrors(), 0);
    for (pf::GameObject* b :
         {ui.looksButton, ui.nextButton, ui.resetButton, ui.autoTapButton, ui.settingsButton}) {
        pf::Vec3 c[4];
        b->transform()->GetChild(0)->gameObject()->rectTransform()->GetWorldCorners(c);  // the round plate
        // Inside the plate, above its icon.
        const int x = int((c[0].x + c[2].x) * 0.5f), y = int(c[0].y + (c[2].y - c[0].y) * 0.85f);
        EXPECT_LT(img.pixel(x, img.height - 1 - y)[0], 200) << b->name() << " plate darkens the backdrop";
    }
    EXPECT_GT(img.pixel(int(kW) / 2, int(kH) / 2)[0], 220) << "free screen shows the scene";
}

}  // namespace
