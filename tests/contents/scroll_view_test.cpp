// The scroll view: fitting, inertia, the rubber band, focus, the wheel, the bar and pause, driven
// frame by frame on the virtual clock (0.05 s a frame = 3 frames of 60 Hz) through the real input
// module.
#include "contents/h_scroll_rect.h"

#include "core/time_m.h"
#include "core/update_m.h"
#include "input/h_input_module.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/graphic.h"
#include "screen/sc_size_m.h"
#include "ui/canvas_group_h.h"
#include "ui/ui_test_support.h"
#include "ui/ui_toggle_show.h"

#include <cmath>

namespace {

using namespace uitest;

class ScrollViewTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        OnePixelPerUIUnit();
        pf::GameObject::Create("Hub")->AddComponent<UpdateM>();
        MakeEventSystem();
        esGo->AddComponent<HInputModule>();
    }
    void TearDown() override {
        TimeM::ResetForTests();
        HScrollRect::s_wheelDelta = nullptr;
        HScrollRect::s_pointerInside = nullptr;
        UpdateM::ResetEvents();
        ScSizeM::ResetStatics();
        MenuTest::TearDown();
    }
    // A 400 x 800 view over a content `len` long on the axis (and as wide as the view across it).
    void Build(float len, HScrollRect::AxisType axis = HScrollRect::AxisType::Y_Vertical,
               bool withBar = false) {
        holder = Holder();
        holder->AddComponent<CanvasGrpHRoot>();
        pf::GameObject* vp = MakeRect("view", {0, 0, kW, kH}, holder);
        vp->AddComponent<pf::EmptyGraphic>();
        view = vp->AddComponent<HScrollRect>();
        view->m_Axis = axis;
        pf::GameObject* c = pf::GameObject::CreateUI("content", vp);
        content = c->rectTransform();
        const bool y = axis == HScrollRect::AxisType::Y_Vertical;
        content->SetAnchorMin(y ? pf::Vec2{0, 1} : pf::Vec2{0, 0});
        content->SetAnchorMax(y ? pf::Vec2{1, 1} : pf::Vec2{0, 1});
        content->SetPivot(y ? pf::Vec2{0.5f, 1} : pf::Vec2{0, 0.5f});
        content->SetSizeDelta(y ? pf::Vec2{0, len} : pf::Vec2{len, 0});
        view->m_Content = content;
        if (withBar) {
            pf::GameObject* barGo = pf::GameObject::CreateUI("bar", vp);
            bar = barGo->AddComponent<HScrollBar>();
            bar->m_ScrollRect = vp->rectTransform();
            bar->m_ContentRect = content;
            bar->m_BarRect = barGo->rectTransform();
            bar->m_IsHideWhenCalm = false;
        }
        holder->SetActive(true);
        Frame();  // shown; the first step places the list
    }
    float Pos() const { return view->contentPos(); }
    // Drags by `dy` pixels a frame for `frames` frames, from the view's centre.
    void Drag(float dy, int frames, bool release = true) {
        pf::Vec2 p{200, 400};
        Down(1, p);
        Frame();
        for (int i = 0; i < frames; ++i) {
            p.y += dy;
            Move(1, p);
            Frame();
        }
        if (release) {
            Up(1);
            Frame();
        }
    }

    pf::GameObject* holder = nullptr;
    HScrollRect* view = nullptr;
    HScrollBar* bar = nullptr;
    pf::RectTransform* content = nullptr;
};

TEST_F(ScrollViewTest, ShortContentIsCentredAndCannotBeDragged) {
    Build(300.f);
    EXPECT_FLOAT_EQ(Pos(), -250.f) << "the 300-long list sits in the middle of the 800-long view";
    EXPECT_FALSE(view->CanReceivePassTch());
    Drag(40.f, 5);
    Frame(10);
    EXPECT_FLOAT_EQ(Pos(), -250.f);
}

TEST_F(ScrollViewTest, WithoutAFocusTargetAListStartsAtItsBeginning) {
    struct Case {
        HScrollRect::AxisType axis;
        float expected;  // the content's position: top (y) or left end (x) at the view's edge
    };
    for (const Case& c :
         {Case{HScrollRect::AxisType::Y_Vertical, 0.f}, Case{HScrollRect::AxisType::X_Holizontal, 0.f}}) {
        Build(3000.f, c.axis);
        EXPECT_NEAR(Pos(), c.expected, 0.01f) << "axis " << int(c.axis);
        EXPECT_TRUE(view->CanReceivePassTch());
        pf::Object::DestroyImmediate(holder);
    }
}

TEST_F(ScrollViewTest, AReleasedDragGlidesLosingTwoPointThreePercentPerFrameThenStops) {
    Build(20000.f);
    Drag(60.f, 4, false);
    Up(1);
    Frame();
    Frame();  // away from the start, well inside the list: the band is slack
    const float v0 = view->velocity();
    ASSERT_GT(v0, 10.f) << "the fast drag left the list moving";
    const float p0 = Pos();
    Frame();
    const float v1 = view->velocity();
    EXPECT_NEAR(v1 / v0, std::pow(0.977f, 3.f), 1e-4f) << "0.977 per 60-Hz frame, 3 of them per step";
    EXPECT_GT(Pos(), p0) << "it moves on by itself";
    Frame(400);
    EXPECT_EQ(view->velocity(), 0.f) << "stops once slower than 1 unit a frame";
    const float rest = Pos();
    Frame(5);
    EXPECT_EQ(Pos(), rest);
}

TEST_F(ScrollViewTest, DraggingPastTheEndStandsOffLessThanTheLimitAndReturns) {
    Build(3000.f);
    // Pull the top of the list far down: 2000 pixels beyond its start.
    Drag(-100.f, 20, false);
    const float limit = view->m_FitMax * kW;  // half the list's width for a vertical list
    EXPECT_LT(Pos(), 0.f);
    EXPECT_GT(Pos(), -limit) << "the band never lets it stand off by the limit or more";
    EXPECT_LT(Pos(), -0.5f * limit) << "but it does stretch";
    Up(1);
    Frame(60);
    EXPECT_NEAR(Pos(), 0.f, 0.06f) << "released, it returns to its start";
}

TEST_F(ScrollViewTest, FocusTargetFarDownIsBroughtIntoViewWithinTheRange) {
    struct Case {
        float targetTop;  // below the content's top
        float expected;   // the content's position after the first step
    };
    // The target's centre goes to the view's centre, then the band clamps: a target near the end
    // shows the end of the list (3000 - 800 = 2200).
    for (const Case& c : {Case{1400.f, 1050.f}, Case{2900.f, 2200.f}, Case{100.f, 0.f}}) {
        holder = Holder();
        holder->AddComponent<CanvasGrpHRoot>();
        pf::GameObject* vp = MakeRect("view", {0, 0, kW, kH}, holder);
        view = vp->AddComponent<HScrollRect>();
        pf::GameObject* cgo = pf::GameObject::CreateUI("content", vp);
        content = cgo->rectTransform();
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 3000});
        pf::GameObject* t = pf::GameObject::CreateUI("target", cgo);
        t->rectTransform()->SetAnchorMin({0.5f, 1});
        t->rectTransform()->SetAnchorMax({0.5f, 1});
        t->rectTransform()->SetPivot({0.5f, 1});
        t->rectTransform()->SetSizeDelta({100, 100});
        t->rectTransform()->SetAnchoredPosition({0, -c.targetTop});
        view->m_Content = content;
        view->m_FocusTarget = t->rectTransform();
        holder->SetActive(true);
        Frame();
        EXPECT_NEAR(Pos(), c.expected, 0.01f) << "target at " << c.targetTop;
        pf::Object::DestroyImmediate(holder);
    }
}

TEST_F(ScrollViewTest, WheelScrollsAThousandUnitsPerStepAndClampsAtOnce) {
    float wheel = 0.f;
    static float* s_wheel = nullptr;
    s_wheel = &wheel;
    HScrollRect::s_wheelDelta = [] { return *s_wheel; };
    HScrollRect::s_pointerInside = [](const HScrollRect&) { return true; };
    Build(3000.f);
    wheel = -1.f;  // a notch towards the user: further down the list
    Frame();
    EXPECT_NEAR(Pos(), 1000.f, 0.01f);
    wheel = -5.f;
    Frame();
    EXPECT_NEAR(Pos(), 2200.f, 0.01f) << "past the end it clamps in the same frame";
    wheel = 0.f;
    Frame(3);
    EXPECT_NEAR(Pos(), 2200.f, 0.01f);
}

TEST_F(ScrollViewTest, ScrollBarSpansTheVisibleFraction) {
    Build(3200.f, HScrollRect::AxisType::Y_Vertical, true);  // 4 times the view
    ASSERT_TRUE(bar->useBar());
    view->SetContentPos(1200.f);  // the middle: 1200 .. 2000 of 3200 shows
    bar->adjustBarPosAndLength();
    const pf::RectTransform* b = bar->gameObject()->rectTransform();
    EXPECT_NEAR(b->anchorMin().y, 0.375f, 1e-5f);
    EXPECT_NEAR(b->anchorMax().y, 0.625f, 1e-5f);
}

TEST_F(ScrollViewTest, APauseFreezesTheViewAndItResumesWhereItWas) {
    Build(20000.f);
    Drag(60.f, 4);
    ASSERT_GT(view->velocity(), 0.f);
    TimeM::SetScalePause(0.f);
    const float p = Pos(), v = view->velocity();
    Frame(10);
    EXPECT_EQ(Pos(), p);
    EXPECT_EQ(view->velocity(), v);
    TimeM::SetScalePause(1.f);
    Frame();
    EXPECT_GT(Pos(), p);
}

}  // namespace
