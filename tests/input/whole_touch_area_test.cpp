// The whole-screen touch area and its neighbours: samples into the touch-force controller (through
// scripted platform input, the same path real touches take), focus, hand-over from a button inside
// a scroll view, and hiding the on-screen buttons by focus.
#include "core/ston_base.h"
#include "fluid/ptcl_tch_ctrler.h"
#include "input/h_input_module.h"
#include "input/ui_hide_sc_btns.h"
#include "input/ui_pass_tch_drag_event.h"
#include "input/ui_tch_catcher.h"
#include "input/ui_whole_touch_area.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input_source.h"
#include "platform/ui/canvas_group.h"
#include "screen/sc_size_m.h"
#include "support/ui_scene_fixture.h"
#include "ui/canvas_group_h.h"
#include "ui/ui_button_figure.h"
#include "ui/ui_toggle_show.h"

#include <string>

namespace {

using pf::Vec2;

// Touches enter either through the fixture's Down, Move and Up or through a script played into the
// platform input, and they take effect when a Frame runs. The tests then read what came of them:
// the pending records of the touch-force controller, the pointers and press targets of the input
// module, or the alpha of a canvas group. AreaTest builds a full-screen area with one button over
// it, and PassTest adds a scroll view with an item inside. A frame lasts 0.05 s here, so a frame
// count is also a duration: Frame(8) is 0.4 s.
std::string ScriptPath(const char* name) {
    return std::string(SLOSH_TEST_SCRIPTS_DIR) + "/" + name;
}

class AreaTest : public uitest::UISceneTest {
protected:
    // The screen size is reported before calcScrnData, which works out the screen-to-world
    // conversion from it; the tests rely on that for the centre being the world origin.
    void SetUp() override {
        UISceneTest::SetUp();
        pf::Screen::ReportSize(int(kW), int(kH));
        ScSizeM::calcScrnData();
        MakeEventSystem();
        module = esGo->AddComponent<HInputModule>();
        pf::GameObject* root = pf::GameObject::Create("Root");
        root->SetTag(StonBase::ROOT_TAG);
        tch = root->AddComponent<PtclTchCtrler>();
        menu = MakeRect("menu", {0, 0, kW, kH});
        menuNode = menu->AddComponent<CanvasGroupH>();
        menuNode->SetAlpha(1.f);
        areaGo = MakeRect("area", {0, 0, kW, kH}, menu);
        areaGo->AddComponent<pf::EmptyGraphic>();
        area = areaGo->AddComponent<UIWholeTouchArea>();
        // Covers x 0 to 100 and y 700 to 800 and comes after the area in the menu, so a touch at
        // (50, 750) lands on it and not on the area below.
        btn = MakeImage("btn", {0, 700, 100, 100}, menu);
        btn->AddComponent<UITchCatcher>();
        Frame();
    }
    // Screen, input and the Ston state are static and would leak into the next test, so each is
    // put back before the base fixture takes the scene down.
    void TearDown() override {
        pf::Input::Reset();
        ScSizeM::ResetStatics();
        pf::Screen::Reset();
        StonBase::ResetForTests();
        UISceneTest::TearDown();
    }
    // Plays a script through the platform input, polled at the start of every frame.
    void UsePlatformInput(pf::ScriptedInputSource& src) {
        // With no override the event system reads the platform input. The source is handed over by
        // address, so it has to live through all the frames the test plays.
        es->SetInputOverride(nullptr);
        pf::Input::AddSource(&src);
        // Polling by unscaled time keeps the script's timing independent of the time scale.
        pf::Engine::SetHook(pf::EnginePhase::PollInput,
                            [] { pf::Input::Poll(pf::Time::unscaledTimeAsDouble()); });
    }
    // Index 0 is the oldest record. Records stay pending from frame to frame in these tests, so
    // the list is the history of the whole touch; i must be below TchDataCnt().
    float PowerAt(int i) const { return tch->PendingAt(i).power; }

    HInputModule* module = nullptr;
    PtclTchCtrler* tch = nullptr;
    pf::GameObject* menu = nullptr;
    CanvasGroupH* menuNode = nullptr;
    pf::GameObject* areaGo = nullptr;
    UIWholeTouchArea* area = nullptr;
    pf::GameObject* btn = nullptr;
};

TEST_F(AreaTest, ScriptedTapAtTheCentreReachesTheFluidAsKeepAndBurst) {
    pf::ScriptedInputSource src;
    ASSERT_TRUE(src.LoadFile(ScriptPath("tap_center.json"))) << src.error();
    UsePlatformInput(src);
    std::vector<bool> focus;
    // Registered before the first frame so that the press is not missed. The exact comparison at
    // the end also rules out a repeated or flickering focus.
    UIWholeTouchArea::AddEvtFocused(HCallback<bool>([&](bool f) { focus.push_back(f); }));
    Frame(30);
    // Press: one keep record at the centre (world origin) with the smallest power; release after
    // 0.1 s without moving: one burst of power 20. Still frames between add keeps.
    ASSERT_GE(tch->TchDataCnt(), 2);
    EXPECT_NEAR(tch->PendingAt(0).pos.x, 0.f, 1e-4f);
    EXPECT_NEAR(tch->PendingAt(0).pos.y, 0.f, 1e-4f);
    // The smallest power is for a 60th of a second; this fixture's frames last three of them.
    EXPECT_NEAR(PowerAt(0), 0.05f * 3.f, 1e-5f);
    // The burst is pushed on release and nothing follows it, so it is the last record; those
    // strictly between the first and the last are keeps, with powers far below 20.
    const int last = tch->TchDataCnt() - 1;
    EXPECT_NEAR(PowerAt(last), 20.f, 1e-4f);
    for (int i = 1; i < last; ++i) EXPECT_LT(PowerAt(i), 0.3f + 1e-5f) << "keep samples only";
    EXPECT_EQ(focus, (std::vector<bool>{true, false}));
    EXPECT_FALSE(area->IsFocused());
}

TEST_F(AreaTest, ScriptedTwoFingersStirAtOnceAndFocusEndsWithTheLast) {
    pf::ScriptedInputSource src;
    ASSERT_TRUE(src.LoadFile(ScriptPath("two_fingers.json"))) << src.error();
    UsePlatformInput(src);
    bool focusedWithOneLeft = false;
    // Checked after every frame, because the state with a single finger down has passed by the
    // time the script is over.
    for (int f = 0; f < 40; ++f) {
        Frame();
        if (module->TchPCnt() == 1 && area->IsFocused()) focusedWithOneLeft = true;
    }
    EXPECT_TRUE(focusedWithOneLeft) << "lifting the first of two fingers keeps the focus";
    EXPECT_FALSE(area->IsFocused());
    // The travelled distance is kept per finger and can still be read after the finger has lifted.
    EXPECT_GT(area->MoveAmt(0), 0.f);
    EXPECT_GT(area->MoveAmt(1), 0.f);
    // Records from both halves of the screen.
    bool left = false, right = false;
    for (int i = 0; i < tch->TchDataCnt(); ++i) {
        left |= tch->PendingAt(i).pos.x < 0.f;
        right |= tch->PendingAt(i).pos.x > 0.f;
    }
    EXPECT_TRUE(left && right);
}

// The first moving frame only sets the point from which movement is measured. Here that is x =
// 220, so the next move to 260 counts 40 px and not the 60 px from the press.
TEST_F(AreaTest, DragPushesNothingOnItsFirstMovingFrameThenOneDragPerFrame) {
    Down(1, {200, 400});
    Frame();
    EXPECT_EQ(tch->TchDataCnt(), 1);  // the keep of the press
    Move(1, {220, 400});
    Frame();
    EXPECT_EQ(tch->TchDataCnt(), 1) << "the first moving frame pushes nothing";
    EXPECT_EQ(area->MoveAmt(1), 0.f);
    Move(1, {260, 400});
    Frame();
    const int afterDrag = tch->TchDataCnt();
    EXPECT_GT(afterDrag, 1);
    EXPECT_NEAR(area->MoveAmt(1),
                glm::length(ScSizeM::ScrnPosToWldPos({260, 400}) - ScSizeM::ScrnPosToWldPos({220, 400})),
                1e-4f);
    Frame();  // still: one keep with the grown hold time
    EXPECT_EQ(tch->TchDataCnt(), afterDrag + 1);
    // afterDrag was the count before the still frame, so as an index it names the record that
    // frame added.
    EXPECT_GT(PowerAt(afterDrag), 0.05f);
}

// Focus ends when the last finger lifts on the area itself. Lifting finger 1 while finger 2 holds
// the button keeps it, and so does lifting finger 2 afterwards on the button, even though no
// finger is down any more.
TEST_F(AreaTest, FocusFollowsTheRecordsOnTheArea) {
    Down(1, {200, 300});
    Frame();
    Down(2, {50, 750});  // on the button
    Frame();
    Up(1);  // two records: stays focused
    Frame();
    EXPECT_TRUE(area->IsFocused());
    Up(2);  // the last finger lifts on the button, not on the area
    Frame();
    EXPECT_TRUE(area->IsFocused());
    Down(3, {200, 300});
    Frame();
    const int before = tch->TchDataCnt();
    // No frame runs before the checks: the pause has to drop the focus and all pointers within
    // this call.
    pf::Application::SendPause(true);  // reset: focus lost, no end sample
    EXPECT_FALSE(area->IsFocused());
    EXPECT_EQ(tch->TchDataCnt(), before);
    EXPECT_EQ(module->TchPCnt(), 0);
}

// A minimal scroll view: takes touches over and logs what it is sent.
class FakeScroll : public pf::Component,
                   public ITchDragEventPassCatcher,
                   public IFirstTchHandler,
                   public IFirstTchCancelHandler,
                   public IFirstTchDragHandler {
public:
    // Kept in order of arrival and compared whole, so an extra, missing or misplaced event fails
    // the test, an unexpected cancel included.
    std::vector<std::string> log;
    pf::GameObject* GameObj() override { return gameObject(); }
    bool CanReceivePassTch() override { return true; }
    void OnFirstTchDown(PointerData&) override { log.push_back("down"); }
    void OnFirstTchUp(PointerData&) override { log.push_back("up"); }
    void OnFirstTchCancel(PointerData&) override { log.push_back("cancel"); }
    void OnFirstTchBeginDrag(PointerData&) override { log.push_back("beginDrag"); }
    void OnFirstTchDrag(PointerData&, bool) override { log.push_back("drag"); }
    void OnFirstTchEndDrag(PointerData&) override { log.push_back("endDrag"); }
    void OnFirstTchCancelDrag(PointerData&) override { log.push_back("cancelDrag"); }
};

class PassTest : public AreaTest {
protected:
    // The item covers 100 to 300 on both axes inside the 400 by 600 scroll view, so a press at
    // (200, 150) hits the item with the scroll view behind it.
    void SetUp() override {
        AreaTest::SetUp();
        scrollGo = MakeImage("scroll", {0, 0, 400, 600}, menu);
        scroll = scrollGo->AddComponent<FakeScroll>();
        itemGo = MakeImage("item", {100, 100, 200, 200}, scrollGo);
        itemNode = itemGo->AddComponent<CanvasGroupH>();
        itemNode->SetAlpha(1.f);
        image = itemGo->GetComponent<pf::UIImage>();
        look = itemGo->AddComponent<UIButtonChangeImageColor>();
        look->m_GraphicList.emplace_back(image);
        pass = itemGo->AddComponent<UIPassTchDragEvent>();
        Frame();
    }
    pf::GameObject* scrollGo = nullptr;
    FakeScroll* scroll = nullptr;
    pf::GameObject* itemGo = nullptr;
    CanvasGroupH* itemNode = nullptr;
    pf::UIImage* image = nullptr;
    UIButtonChangeImageColor* look = nullptr;
    UIPassTchDragEvent* pass = nullptr;
};

// The distance is measured from the press at y = 150: the moves to 180, 210 and 215 are 30, 60 and
// 65 px away. Only the last is beyond the 60 px limit and changes the press target.
TEST_F(PassTest, SmallMovesStayWithTheButtonLargeOnesGoToTheScrollView) {
    ASSERT_EQ(pass->target(), scroll);
    // 0.15 of the 400 px short side is 60 px.
    Down(1, {200, 150});
    Frame();
    Move(1, {200, 180});
    Frame();
    Move(1, {200, 210});  // exactly 60 px: not beyond
    Frame();
    EXPECT_TRUE(look->isEnterProc) << "still pressed";
    EXPECT_EQ(module->FindPointer(1)->pressTarget(), itemGo);
    // The scroll view is sent the touch from the press on, while the button still owns it, so it
    // can already follow the finger before the hand-over.
    EXPECT_EQ(scroll->log, (std::vector<std::string>{"down", "beginDrag", "drag", "drag"}));

    Move(1, {200, 215});
    Frame();
    EXPECT_FALSE(look->isEnterProc) << "the button got cancel";
    EXPECT_EQ(module->FindPointer(1)->pressTarget(), scrollGo);
    Move(1, {200, 300});
    Frame();
    Up(1);
    Frame();
    // One drag for each of the four moves, and no second down or beginDrag at the hand-over: for
    // the scroll view it is one unbroken touch.
    EXPECT_EQ(scroll->log, (std::vector<std::string>{"down", "beginDrag", "drag", "drag", "drag", "drag",
                                                     "endDrag", "up"}));
}

TEST_F(PassTest, HidingTheMenuWhileTheButtonIsHeldHandsTheTouchOver) {
    Down(1, {200, 150});
    Frame();
    EXPECT_TRUE(pass->isTching());
    // The finger has not moved, so the distance limit plays no part, and no frame runs before the
    // checks: setting the alpha to zero must itself move the press target and cancel the button.
    itemNode->SetAlpha(0.f);
    EXPECT_EQ(module->FindPointer(1)->pressTarget(), scrollGo);
    EXPECT_FALSE(look->isEnterProc);
}

TEST_F(AreaTest, HideButtonsPreferenceAndTouchFocus) {
    pf::GameObject* holder = MakeRect("btns", {0, 0, 400, 100}, menu);
    // Inactive while it is put together, so the components are enabled only once their target and
    // toggle references are filled in.
    holder->SetActive(false);
    pf::GameObject* row = MakeRect("row", {0, 0, 400, 100}, holder);
    auto* toggle = holder->AddComponent<UIToggleShow>();
    toggle->m_Target = row->rectTransform();
    toggle->m_DefaultVal = DefaultTyp::Show;
    auto* idle = holder->AddComponent<UIHideScBtnsAtIdle>();
    idle->m_ToggleShow = toggle;
    // A static value shared between tests, so it is set before the holder is enabled and again at
    // the end.
    UIHideScBtnsAtIdle::s_fallbackHideBtns = false;
    holder->SetActive(true);
    pf::CanvasGroup* cg = toggle->cg();
    EXPECT_EQ(cg->alpha(), 1.f);

    // Changing the preference acts without a fade, so the alpha is checked with no frame in
    // between. The changes caused by touching get eight frames to finish.
    idle->SetToggleVal(0, true);  // on: hidden at once
    EXPECT_EQ(cg->alpha(), 0.f);
    EXPECT_TRUE(idle->GetToggleVal(0));
    // Below the button row, which ends at y = 100, so the touch reaches the area and gives it the
    // focus.
    Down(1, {200, 400});
    Frame(8);
    EXPECT_NEAR(cg->alpha(), 0.2f, 1e-5f) << "faint while the screen is touched";
    Up(1);
    Frame(8);
    EXPECT_EQ(cg->alpha(), 0.f);
    idle->SetToggleVal(0, false);  // off: shown at once at full opacity
    EXPECT_EQ(cg->alpha(), 1.f);
    Down(1, {200, 400});
    Frame(8);
    EXPECT_EQ(cg->alpha(), 1.f) << "no longer follows the focus";
    UIHideScBtnsAtIdle::s_fallbackHideBtns = false;
}

// The reverse of the idle case: full opacity at rest and nothing while touched, with no preference
// involved.
TEST_F(AreaTest, ButtonsFadeOutWhileTheScreenIsTouched) {
    pf::GameObject* holder = MakeRect("btns", {0, 0, 400, 100}, menu);
    holder->SetActive(false);
    pf::GameObject* row = MakeRect("row", {0, 0, 400, 100}, holder);
    auto* toggle = holder->AddComponent<UIToggleShow>();
    toggle->m_Target = row->rectTransform();
    holder->AddComponent<UIHideScBtnsWhileTch>()->m_ToggleShow = toggle;
    holder->SetActive(true);
    pf::CanvasGroup* cg = toggle->cg();
    EXPECT_EQ(cg->alpha(), 1.f) << "shown when its UI shows";
    Down(1, {200, 400});
    Frame(8);
    EXPECT_EQ(cg->alpha(), 0.f);
    // Hidden buttons must also stop taking touches, or an invisible row would swallow those meant
    // for the area.
    EXPECT_FALSE(cg->blocksRaycasts());
    Up(1);
    Frame(8);
    EXPECT_EQ(cg->alpha(), 1.f);
}

}  // namespace
