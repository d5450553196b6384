// Page swaps: cross-fade timeline, interrupted swaps, out-of-range pages, the tabbed form's
// remembered page and tab colours, and swaps with no duration.
#include "core/tw_helper.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "ui/ui_swap_contents.h"
#include "ui_test_support.h"

namespace {

using namespace uitest;

class SwapTest : public MenuTest {
protected:
    // A menu node holding the swap component and three page nodes; `tabbed` picks the form.
    template <class S>
    S* Build(std::function<void(S*)> configure = {}) {
        // The swap component reads its page list and default index when it starts, so the holder
        // stays off until configure has run. The holder's own node is the menu that the tabbed
        // form follows.
        pf::GameObject* holder = Holder();
        menu = Node(holder);
        for (int i = 0; i < 3; ++i) pages[i] = Node(MakeRect("page" + std::to_string(i), {0, 0, 10, 10}, holder));
        auto* s = MakeRect("swap", {0, 0, 10, 10}, holder)->AddComponent<S>();
        // The position in this list is the index that SetContent takes, so pages[i] is page i.
        for (CanvasGroupH* p : pages) s->m_ContentsList.emplace_back(p);
        if (configure) configure(s);
        holder->SetActive(true);
        return s;
    }
    std::vector<float> Alphas() { return {pages[0]->alpha(), pages[1]->alpha(), pages[2]->alpha()}; }
    std::vector<bool> Touch() {
        return {pages[0]->blocksRaycasts(), pages[1]->blocksRaycasts(), pages[2]->blocksRaycasts()};
    }

    CanvasGroupH* menu = nullptr;
    CanvasGroupH* pages[3] = {};
};

// Follows one swap from page 0 to page 2 in frames of 0.05 s. The two fades overlap: the incoming
// page starts after 0.1 s, while the outgoing one is still on its way to 0 at 0.2 s.
TEST_F(SwapTest, CrossFadeTimelineWithPlainDefaults) {
    auto* s = Build<UISwapContents>([](UISwapContents* x) { x->m_DefaultContentIdx = 0; });
    EXPECT_EQ(Alphas(), (std::vector<float>{1, 0, 0}));
    s->SetContent(2, true);
    EXPECT_EQ(Touch(), (std::vector<bool>{false, false, false})) << "outgoing pages lose touch at once";
    Frame(2);  // 0.1 s: page 2 has only waited
    EXPECT_EQ(pages[2]->alpha(), 0.f);
    EXPECT_GT(pages[0]->alpha(), 0.f);
    Frame(2);  // 0.2 s: page 0 is out
    EXPECT_EQ(pages[0]->alpha(), 0.f);
    EXPECT_GT(pages[2]->alpha(), 0.f);
    EXPECT_LT(pages[2]->alpha(), 1.f);
    // 2 + 2 + 3 frames make 0.35 s, when the incoming page has reached full opacity and only then
    // takes touches.
    Frame(3);  // 0.35 s
    EXPECT_EQ(Alphas(), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(Touch(), (std::vector<bool>{false, false, true}));
    // The swap's tween is registered under the component's instance id, so this shows that nothing
    // is left running that could still change the pages.
    EXPECT_FALSE(TwHelper::IsTweening(s->GetInstanceID()));
}

TEST_F(SwapTest, ASecondSwapCancelsTheFirstAndStartsFromWhereItWas) {
    auto* s = Build<UISwapContents>([](UISwapContents* x) { x->m_DefaultContentIdx = 0; });
    s->SetContent(1, true);
    // Stops at 0.1 s, with page 0 partly faded out. The two ASSERTs make sure the second swap
    // really interrupts a fade; at 0 or 1 the checks after it would prove nothing.
    Frame(2);
    const float p0 = pages[0]->alpha();
    ASSERT_GT(p0, 0.f);
    ASSERT_LT(p0, 1.f);
    s->SetContent(0, true);
    Frame(2);  // the incoming page's 0.1 s start delay: it stays where the first swap left it
    // An exact comparison: had the first swap's hide fade gone on, the value would have dropped
    // during these two frames.
    EXPECT_EQ(pages[0]->alpha(), p0);
    Frame();
    EXPECT_GT(pages[0]->alpha(), p0) << "fades back up from the value reached";
    Frame(10);
    EXPECT_EQ(Alphas(), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(Touch(), (std::vector<bool>{true, false, false}));
}

TEST_F(SwapTest, IndexOutOfRangeHidesEveryPage) {
    auto* s = Build<UISwapContents>([](UISwapContents* x) { x->m_DefaultContentIdx = 1; });
    EXPECT_EQ(Alphas(), (std::vector<float>{0, 1, 0}));
    // There are three pages, so index 5 matches none: each one is treated as outgoing. With false
    // as the second argument the result is there without a frame.
    s->SetContent(5, false);
    EXPECT_EQ(Alphas(), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(Touch(), (std::vector<bool>{false, false, false}));
}

TEST_F(SwapTest, ZeroTimesEndAtOnceWithTheFinalState) {
    auto* s = Build<UISwapContents>([](UISwapContents* x) {
        x->m_DefaultContentIdx = 0;
        // All three times must be 0 for the swap to end inside SetContent, even though it is asked
        // to animate.
        x->m_DelayShow = x->m_DurShow = x->m_DurHide = 0.f;
    });
    s->SetContent(2, true);
    EXPECT_FALSE(TwHelper::IsTweening(s->GetInstanceID()));
    EXPECT_EQ(Alphas(), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(Touch(), (std::vector<bool>{false, false, true}));
}

// Showing the menu is what applies a page here. Reopened after 60 frames (3 s) it returns to page
// 2; after 120 frames (6 s) it is back at page 0, so the page is forgotten somewhere between the
// two.
TEST_F(SwapTest, TabbedFormRemembersThePageForAWhileAfterClosing) {
    auto* s = Build<UISwapMenuPage>();
    menu->SetAlpha(1.f);
    EXPECT_EQ(Alphas(), (std::vector<float>{1, 0, 0}));
    // Swapped without animation, so page 2 is fully in place before the menu closes.
    s->SetContent(2, false);
    menu->SetAlpha(0.f);
    Frame(60);  // 3 s closed
    menu->SetAlpha(1.f);
    EXPECT_EQ(Alphas(), (std::vector<float>{0, 0, 1}));
    menu->SetAlpha(0.f);
    Frame(120);  // 6 s closed
    menu->SetAlpha(1.f);
    EXPECT_EQ(Alphas(), (std::vector<float>{1, 0, 0}));
}

TEST_F(SwapTest, HighlightedTabCannotBePressedAndMissingTabsAreIgnored) {
    pf::GameObject* tabs[2] = {};
    auto* s = Build<UISwapMenuPage>([&](UISwapMenuPage* x) {
        tabs[0] = MakeImage("tab0", {0, 0, 10, 10}, x->gameObject());
        tabs[1] = MakeImage("tab2", {0, 0, 10, 10}, x->gameObject());
        MakeImage("label", {0, 0, 5, 5}, tabs[1]);
        // Buttons are matched to pages by index. The empty middle entry leaves page 1 without a
        // tab, so tabs[1] belongs to page 2.
        x->m_MenuBtns = {tabs[0]->rectTransform(), {}, tabs[1]->rectTransform()};
    });
    // The tab of the first page gets its highlight when the menu is shown, not when the holder is
    // switched on.
    menu->SetAlpha(1.f);
    auto color = [](pf::GameObject* g) { return g->GetComponent<pf::Graphic>()->color(); };
    auto touch = [](pf::GameObject* g) { return g->GetComponent<pf::CanvasGroup>()->blocksRaycasts(); };
    EXPECT_EQ(color(tabs[0]), s->m_BtnColorHi);
    EXPECT_FALSE(touch(tabs[0]));
    EXPECT_TRUE(touch(tabs[1]));

    s->SetContent(2, true);
    EXPECT_FALSE(touch(tabs[0]));
    EXPECT_FALSE(touch(tabs[1])) << "every tab is locked while the swap runs";
    // 8 frames are 0.4 s, past the 0.35 s that a default swap takes; only then are the tabs that
    // may be pressed unlocked.
    Frame(8);
    EXPECT_EQ(color(tabs[0]), s->m_BtnColorDf);
    EXPECT_EQ(color(tabs[1]), s->m_BtnColorHi);
    // The highlight colour also reaches graphics below the tab, here its label.
    EXPECT_EQ(tabs[1]->transform()->GetChild(0)->gameObject()->GetComponent<pf::Graphic>()->color(), s->m_BtnColorHi);
    EXPECT_TRUE(touch(tabs[0]));
    EXPECT_FALSE(touch(tabs[1]));
    // No tab stands for page 1, so none is highlighted and both can be pressed.
    s->SetContent(1, false);  // the page without a tab
    EXPECT_TRUE(touch(tabs[0]));
    EXPECT_TRUE(touch(tabs[1]));
    EXPECT_EQ(Alphas(), (std::vector<float>{0, 1, 0}));
}

}  // namespace
