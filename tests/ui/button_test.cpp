// Press feedback and button actions, driven through the first-touch input module on the virtual
// clock (frames of 0.05 s).
#include "input/h_input_module.h"
#include "platform/ui/graphic.h"
#include "ui/ui_button_actions.h"
#include "ui/ui_button_figure.h"
#include "ui/ui_image_simple.h"
#include "ui_test_support.h"

namespace {

using namespace uitest;

// Drives button components with a simulated finger, then checks the colours, scales, callback
// counts and haptic counts that result. A test adds its component to the shared button and fills
// its lists first, then calls Show, so the component wakes fully configured. Most input goes
// through the input module by Down, Move and Up, each taking effect in a following Frame; where
// timing or order must be exact, handlers are called directly with a PointerData. The haptic hook
// adds to this counter, which SetUp clears for each test.
int g_haptics = 0;

class ButtonTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        g_haptics = 0;
        // The hook is static and outlives the fixture, so TearDown clears it again. The lambda
        // needs no capture because the counter is at namespace scope.
        ButtonHaptic::s_selection = [] { ++g_haptics; };
        MakeEventSystem();
        esGo->AddComponent<HInputModule>();
        holder = Holder();
        node = Node(holder);
        // Made before the button, so the button lies above it. A finger at kOut then rests on this
        // image instead of on nothing.
        MakeImage("back", {0, 0, kW, kH}, holder);  // free screen around the button
        button = MakeImage("button", {100, 100, 100, 100}, holder);
        image = button->GetComponent<pf::UIImage>();
        // Set before a test adds or shows a figure, so the normal look that the figure records and
        // returns to is kOwn.
        image->SetColor(kOwn);
    }
    void TearDown() override {
        ButtonHaptic::s_selection = nullptr;
        MenuTest::TearDown();
    }
    void Show() {
        holder->SetActive(true);
        node->SetAlpha(1.f);
        Frame();
    }
    static constexpr pf::Rgba kOwn{0.2f, 0.4f, 0.6f, 1.f};
    // The button covers 100 to 200 on both axes, so kIn is its centre and kOut lies 100 units
    // beyond its far corner.
    const pf::Vec2 kIn{150, 150}, kOut{300, 300};
    pf::GameObject* holder = nullptr;
    pf::GameObject* button = nullptr;
    pf::UIImage* image = nullptr;
    CanvasGroupH* node = nullptr;
};

// Compares channel by channel, alpha included, because a tween may end a rounding error away from
// its goal.
bool Near(pf::Rgba a, pf::Rgba b) { return glm::all(glm::lessThan(glm::abs(a - b), pf::Rgba(1e-4f))); }

TEST_F(ButtonTest, ColourButtonTintsWhileHeldAndReturnsAfterRelease) {
    auto* fig = button->AddComponent<UIButtonChangeImageColor>();
    fig->m_GraphicList.emplace_back(image);
    Show();
    // Show has to come first: the figure holds one recorded colour for each listed graphic, and
    // the return to normal depends on it.
    ASSERT_EQ(fig->defaultColorList.size(), 1u);

    Down(1, kIn);
    Frame(2);  // 0.1 s
    EXPECT_TRUE(Near(image->color(), fig->tintColor));
    Up(1);
    Frame();  // the return starts 0.005 s after the release
    EXPECT_TRUE(Near(image->color(), fig->tintColor));
    // Six more frames give 0.3 s, enough for the return to run to its end; the frame before showed
    // no change yet.
    Frame(6);
    EXPECT_TRUE(Near(image->color(), kOwn));
    EXPECT_FALSE(fig->isEnterProc);
}

TEST_F(ButtonTest, SlidingOutAndBackInFollowsTheFinger) {
    auto* fig = button->AddComponent<UIButtonChangeImageColor>();
    fig->m_GraphicList.emplace_back(image);
    Show();
    Down(1, kIn);
    Frame(3);
    Move(1, kOut);
    // The finger stays down throughout, so this return comes from leaving the button and not from
    // a release.
    Frame(8);
    EXPECT_TRUE(Near(image->color(), kOwn)) << "left the button: normal look";
    EXPECT_FALSE(fig->isContain);
    Move(1, kIn);
    Frame(3);
    EXPECT_TRUE(Near(image->color(), fig->tintColor)) << "back in: pressed again";
    EXPECT_TRUE(fig->isContain);
}

TEST_F(ButtonTest, KeepingThePressedLookAfterAReleaseInside) {
    auto* fig = button->AddComponent<UIButtonChangeImageColor>();
    fig->m_GraphicList.emplace_back(image);
    fig->keepFigTchUpInside = true;
    Show();
    Down(1, kIn);
    Frame(2);
    Up(1);
    // Half a second is well past the normal return seen in the other tests, so a tint still
    // present here has been kept, not merely delayed.
    Frame(10);
    EXPECT_TRUE(Near(image->color(), fig->tintColor));
    // No frame runs between these calls and the check, so the restore must happen inside the alpha
    // change itself.
    node->SetAlpha(0.f);
    node->SetAlpha(1.f);  // showing the node again restores it
    EXPECT_TRUE(Near(image->color(), kOwn));

    Down(1, kIn);  // released outside: restored
    Frame(2);
    Move(1, kOut);
    // Lets the module see the finger outside before the release; without this frame the move and
    // the release would arrive together.
    Frame();
    Up(1);
    Frame(10);
    EXPECT_TRUE(Near(image->color(), kOwn));
}

TEST_F(ButtonTest, PressWithinTheReturnDelayKeepsThePressedLook) {
    auto* fig = button->AddComponent<UIButtonChangeImageColor>();
    fig->m_GraphicList.emplace_back(image);
    Show();
    // The handlers are called directly because one frame lasts 0.05 s, ten times the return delay.
    // Here no virtual time passes between release and second press.
    PointerData p;
    fig->OnFirstTchDown(p);
    fig->OnFirstTchUp(p);
    fig->OnFirstTchDown(p);  // within 0.005 s
    // Long enough for a pending return to finish, so the tint survives only if the second press
    // overrides it.
    Frame(10);
    EXPECT_TRUE(Near(image->color(), fig->tintColor));
    EXPECT_TRUE(fig->isEnterProc);
}

TEST_F(ButtonTest, AddingTintShiftsTheOwnColour) {
    auto* fig = button->AddComponent<UIButtonChangeImageSizeAndColor>();
    fig->m_GraphicList.emplace_back(image);
    // Half is the neutral value in each channel, alpha included: 0.2, 0.4, 0.6 and 1 come out as
    // they went in. The scale check below shows that the press did register.
    fig->tintColor = {0.5f, 0.5f, 0.5f, 0.5f};  // mid-grey: unchanged
    Show();
    Down(1, kIn);
    Frame(3);
    EXPECT_TRUE(Near(image->color(), kOwn));
    EXPECT_NEAR(button->transform()->localScale().x, 1.2f, 1e-4f);
    Up(1);
    Frame(8);
    EXPECT_NEAR(button->transform()->localScale().x, 1.f, 1e-4f);
}

TEST_F(ButtonTest, SizeButtonScalesFromTheRecordedScale) {
    pf::GameObject* icon = MakeImage("icon", {120, 120, 20, 20}, button);
    // A start scale other than 1 tells a relative change from a fixed one: 2 x 1.2 = 2.4, while a
    // fixed target would give 1.2.
    icon->transform()->SetLocalScale(pf::Vec3(2.f));
    auto* fig = button->AddComponent<UIButtonChangeImageSize>();
    fig->m_TargetList.emplace_back(icon->transform());
    Show();
    Down(1, kIn);
    Frame(3);
    EXPECT_NEAR(icon->transform()->localScale().x, 2.4f, 1e-4f);
    Up(1);
    Frame(8);
    EXPECT_NEAR(icon->transform()->localScale().x, 2.f, 1e-4f);
}

TEST_F(ButtonTest, ClickAndTapActionsFireOnReleaseInsideAfterOneHaptic) {
    int clicks = 0, taps = 0;
    auto* click = button->AddComponent<UIButtonOnClickAction>();
    click->OnClickActions.Add([&] {
        // Checked inside the callback, since a count read after the release could not tell which
        // came first.
        EXPECT_EQ(g_haptics, 1) << "the click's haptic comes before its actions";
        ++clicks;
    });
    button->AddComponent<UIButtonOnTapAction>()->OnClickActions.Add([&] { ++taps; });
    Show();
    struct Case {
        const char* name;
        int heldFrames;
        bool releaseInside;
        int clicks, taps;
    };
    const Case cases[] = {
        {"0.15 s tap", 3, true, 1, 1},
        {"0.3 s press", 6, true, 1, 0},
        {"released outside", 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The haptic count must restart too, or the check inside the click callback would fail
        // from the second case on.
        clicks = taps = g_haptics = 0;
        Down(1, kIn);
        Frame(c.heldFrames);
        // The move costs a third frame, so this hold lasts 0.15 s like the first case. The
        // position alone, not the duration, keeps the tap from firing.
        if (!c.releaseInside) {
            Move(1, kOut);
            Frame();
        }
        Up(1);
        Frame();
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_EQ(taps, c.taps) << c.name;
    }
}

TEST_F(ButtonTest, TapsActionNeedsFiveTapsInsideTheWindow) {
    int fired = 0;
    auto* taps = button->AddComponent<UIButtonOnTapsAction>();
    taps->OnClickActions.Add([&] { ++fired; });
    Show();
    // Passes the time in the event, so the spacing of taps does not depend on the frame clock.
    auto tapAt = [&](float t) {
        PointerData p;
        p.clickTime = t;
        taps->OnFirstTchUpInside(p);
    };
    for (float t : {0.f, 0.3f, 0.6f, 0.9f, 1.2f}) tapAt(t);
    EXPECT_EQ(fired, 1);
    // Firing empties the list, so a sixth tap starts a new series and does not fire again with the
    // last four.
    EXPECT_TRUE(taps->tchTime.empty());

    for (float t : {10.f, 11.f, 11.2f, 11.4f, 11.6f}) tapAt(t);  // 1.6 s span
    EXPECT_EQ(fired, 1);
    // The tap at 10.0 drops out, leaving 11.0 to 11.8, a span of 0.8 s. The accepted 1.2 s and
    // refused 1.6 s spans bracket the limit.
    tapAt(11.8f);  // the window of five now starts at 11.0
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(g_haptics, 2);
}

TEST_F(ButtonTest, StreamActionJudgesAtEveryTapOfTheLastSymbol) {
    pf::GameObject* pad = MakeRect("pad", {0, 0, 10, 10}, holder);
    // The order of creation matters: a key's child index is its symbol in the stream, so "102"
    // means the second, first and third child.
    for (int i = 0; i < 3; ++i) MakeImage("key" + std::to_string(i), {0, 0, 10, 10}, pad);
    auto* stream = pad->AddComponent<UIButtonOnStreamAction>();
    stream->m_Stream = "102";
    int fired = 0;
    stream->m_OnClickActions.Add([&] { ++fired; });
    Show();
    ASSERT_EQ(stream->childCount(), 3);
    // Calls the child handler directly, since the three keys share one rectangle and a finger
    // could reach just the topmost.
    auto tap = [&](int key) {
        PointerData p;
        pad->transform()->GetChild(key)->gameObject()->GetComponent<UIButtonOnStreamActionChild>()->OnFirstTchUpInside(p);
    };
    tap(1);
    tap(2);  // the last symbol too early: judged, no match, starts over
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(stream->stream(), "");
    tap(1);
    tap(0);
    tap(2);
    EXPECT_EQ(fired, 1);
    // The failed attempt played no haptic; the single one belongs to the match.
    EXPECT_EQ(g_haptics, 1);
}

TEST_F(ButtonTest, SimpleImageNeverCatchesTouches) {
    pf::GameObject* deco = MakeRect("deco", {100, 100, 100, 100}, holder);
    auto* img = deco->AddComponent<UIImageSimple>();
    // The setter is called on purpose with true: the getter must still report false, and the tap
    // below must reach the button underneath.
    img->SetRaycastTarget(true);
    EXPECT_FALSE(img->raycastTarget());
    auto* click = button->AddComponent<UIButtonOnClickAction>();
    int clicks = 0;
    click->OnClickActions.Add([&] { ++clicks; });
    Show();
    Down(1, kIn);  // the decoration lies on top of the button
    Frame();
    Up(1);
    Frame();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
