// Show/hide toggles and the spinner on the virtual clock (frames of 0.05 s).
#include "core/tw_helper.h"
#include "platform/ui/canvas_group.h"
#include "ui/ui_guru_guru.h"
#include "ui/ui_toggle_show.h"
#include "ui_test_support.h"

#include <cmath>

namespace {

using namespace uitest;

// The expected easing curve, fast at first and slow at the end: at t = 0.2 it gives 1 - 0.8^3 =
// 0.488.
float OutCubic(float t) { return 1.f - std::pow(1.f - t, 3.f); }

class ToggleTest : public MenuTest {
protected:
    // A toggle on its own object fading a separate target; fields set before creation.
    UIToggleShow* MakeToggle(std::function<void(UIToggleShow*)> configure = {}) {
        // Can be called several times in one test; target and cg then refer to the newest toggle.
        // The holder is switched on after configure, because the toggle applies its default state
        // when it starts.
        pf::GameObject* holder = Holder();
        target = MakeImage("target", {0, 0, 100, 100}, holder);
        pf::GameObject* tgGo = MakeRect("toggle", {0, 0, 10, 10}, holder);
        auto* t = tgGo->AddComponent<UIToggleShow>();
        t->m_Target = target->rectTransform();
        if (configure) configure(t);
        holder->SetActive(true);
        cg = t->cg();
        return t;
    }
    pf::GameObject* target = nullptr;
    pf::CanvasGroup* cg = nullptr;
};

TEST_F(ToggleTest, DefaultsHideAtCreation) {
    MakeToggle();
    EXPECT_EQ(cg->alpha(), 0.f);
    EXPECT_FALSE(cg->blocksRaycasts());
}

TEST_F(ToggleTest, ShowFadesInWithTouchOnAtOnceAndEndsExactly) {
    UIToggleShow* t = MakeToggle();
    t->Show(true);
    EXPECT_TRUE(cg->blocksRaycasts()) << "touches may go on during the fade";
    Frame();
    // One frame is 0.05 s of the 0.25 s fade, so t = 0.2 and the opacity is about 0.488, well
    // above the 0.2 of a linear fade.
    EXPECT_NEAR(cg->alpha(), OutCubic(0.05f / 0.25f), 1e-4f);
    // Five frames in all make 0.25 s. The opacity is compared exactly, so the fade has to end on 1
    // itself and not on a rounded value near it.
    Frame(4);
    EXPECT_EQ(cg->alpha(), 1.f);
    EXPECT_TRUE(cg->blocksRaycasts());

    t->Hide(true);
    // 0.2 s of the 0.25 s hide: one frame short of the end, where touch is switched off.
    Frame(4);
    EXPECT_GT(cg->alpha(), 0.f);
    EXPECT_TRUE(cg->blocksRaycasts()) << "touch stays on while the hide fade runs";
    Frame();
    EXPECT_EQ(cg->alpha(), 0.f);
    EXPECT_FALSE(cg->blocksRaycasts());
}

TEST_F(ToggleTest, TouchFlagsDuringAndAfterFades) {
    // The first two fields are the toggle's settings, the last two the touch state expected from
    // them during a show fade and after a hide.
    struct Case {
        bool canWhile, canAlways;
        bool duringShow, afterHide;
    };
    // The third case shows that m_CanTchAlways wins: touch stays on during the fade although
    // m_CanTchWhile is off, and even while the target is hidden.
    for (const Case c : {Case{true, false, true, false}, Case{false, false, false, false},
                         Case{false, true, true, true}}) {
        UIToggleShow* t = MakeToggle([&](UIToggleShow* x) {
            x->m_CanTchWhile = c.canWhile;
            x->m_CanTchAlways = c.canAlways;
        });
        EXPECT_EQ(cg->blocksRaycasts(), c.canAlways) << "hidden at creation";
        t->Show(true);
        Frame(2);
        EXPECT_EQ(cg->blocksRaycasts(), c.duringShow);
        // 2 + 5 frames are 0.35 s, past the 0.25 s fade, so the final state has been applied.
        Frame(5);
        EXPECT_TRUE(cg->blocksRaycasts()) << "shown: always touchable";
        t->Hide(true);
        Frame(10);
        EXPECT_EQ(cg->blocksRaycasts(), c.afterHide);
    }
}

TEST_F(ToggleTest, HideRightAfterShowStartsFromTheAlphaReached) {
    UIToggleShow* t = MakeToggle();
    t->Show(true);
    Frame(2);
    // After 0.1 s of 0.25 s, t = 0.4 and the opacity is about 0.784. A hide that began from 1
    // instead could still be above this after its first frame.
    const float reached = cg->alpha();
    ASSERT_GT(reached, 0.f);
    ASSERT_LT(reached, 1.f);
    t->Hide(true);
    Frame();
    EXPECT_LT(cg->alpha(), reached);
    Frame(10);
    EXPECT_EQ(cg->alpha(), 0.f) << "the show fade never completed, so its final step never ran";
    EXPECT_FALSE(cg->blocksRaycasts());
}

TEST_F(ToggleTest, ImmediateHideCancelsADelayedShow) {
    // The delay is longer than the 0.5 s waited below, so the hide arrives while the show is
    // pending and the opacity is still 0.
    UIToggleShow* t = MakeToggle([](UIToggleShow* x) { x->m_DelayShow = 1.f; });
    t->Show(true);
    Frame(10);  // half the delay
    EXPECT_EQ(cg->alpha(), 0.f);
    EXPECT_TRUE(TwHelper::IsTweening(t->GetInstanceID()));
    t->Hide(false);
    EXPECT_FALSE(TwHelper::IsTweening(t->GetInstanceID()));
    // 2 s more take the clock to 2.5 s, beyond the 1.25 s at which the delayed show would have
    // finished had it survived.
    Frame(40);
    EXPECT_EQ(cg->alpha(), 0.f);
}

TEST_F(ToggleTest, ToggleThresholdIsHalf) {
    UIToggleShow* t = MakeToggle();
    // 0.3 counts as hidden, so the toggle shows; exactly 0.5 already counts as shown, so the
    // second toggle hides.
    cg->SetAlpha(0.3f);
    t->ToggleShow(false);
    EXPECT_EQ(cg->alpha(), 1.f);
    cg->SetAlpha(0.5f);
    t->ToggleShow(false);
    EXPECT_EQ(cg->alpha(), 0.f);
}

TEST_F(ToggleTest, GroupToggleDrivesTheSubtreeHooks) {
    pf::GameObject* holder = Holder();
    CanvasGroupH* outer = Node(holder);
    pf::GameObject* panelGo = MakeRect("panel", {0, 0, 10, 10}, holder);
    CanvasGroupH* panel = Node(panelGo);
    pf::GameObject* itemGo = MakeRect("item", {0, 0, 10, 10}, panelGo);
    itemGo->AddComponent<HookProbe>("item");
    // The toggle shares an object with the node it controls. It must attach to the node above, or
    // hiding its own target would also hide the node it depends on.
    auto* toggle = panelGo->AddComponent<UIToggleGrp>();  // on the node it controls
    toggle->m_Target = panel;
    toggle->m_DefaultVal = DefaultTyp::Show;
    outer->SetAlpha(1.f);
    holder->SetActive(true);
    EXPECT_EQ(toggle->CGrpH(), outer) << "the toggle belongs to the node above its target";
    EXPECT_EQ(TakeHooks(), (Hooks{"item.OnEnableUI", "item.OnShowed"}));

    toggle->Hide(true);
    // After 0.2 s the panel is still fading, so no hook has run; OnHided comes only when the fade
    // is over.
    Frame(4);
    EXPECT_TRUE(TakeHooks().empty());
    Frame(2);
    EXPECT_EQ(TakeHooks(), (Hooks{"item.OnHided"}));
    EXPECT_FALSE(panel->blocksRaycasts());
    // The panel is at 0, so this shows it, and without animation the hook runs inside the call.
    // OnEnableUI does not come a second time.
    toggle->ToggleShow(false);
    EXPECT_EQ(TakeHooks(), (Hooks{"item.OnShowed"}));
}

TEST_F(ToggleTest, SpinnerRestartsOnEveryShowingAndIgnoresTheTimeScale) {
    pf::GameObject* holder = Holder();
    CanvasGroupH* node = Node(holder);
    pf::GameObject* spinGo = MakeRect("spinner", {0, 0, 100, 100}, holder);
    auto* ring = spinGo->AddComponent<pf::UIImageCircle>();
    spinGo->AddComponent<UIGuruGuru>();
    node->SetAlpha(0.f);
    holder->SetActive(true);

    // With scaled time stopped, the ring can move only if it runs on unscaled time.
    pf::Time::SetTimeScale(0.f);
    node->SetAlpha(1.f);
    EXPECT_EQ(ring->fillAmount(), 0.f);
    EXPECT_EQ(ring->m_origin, 1.f);
    EXPECT_TRUE(ring->m_clockwise);
    Frame(6);  // 0.3 s of 1.2 s per turn, 1.6 s per sweep
    // 0.3 s is a quarter of a 1.2 s turn, and the origin runs downwards from 1, which gives 0.75.
    EXPECT_NEAR(ring->m_origin, 0.75f, 1e-4f);
    EXPECT_GT(ring->fillAmount(), 0.f);
    // 36 frames since the showing make 1.8 s, past the 1.6 s sweep.
    Frame(30);  // past the end of the first sweep: the direction flipped
    EXPECT_FALSE(ring->m_clockwise);

    node->SetAlpha(0.f);
    const float stopped = ring->m_origin;
    Frame(5);
    EXPECT_EQ(ring->m_origin, stopped) << "hidden: it stays where it was";
    // Showing starts all three values afresh, even the direction, which had flipped before the
    // ring was hidden.
    node->SetAlpha(1.f);
    EXPECT_EQ(ring->m_origin, 1.f);
    EXPECT_EQ(ring->fillAmount(), 0.f);
    EXPECT_TRUE(ring->m_clockwise);
}

}  // namespace
