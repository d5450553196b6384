// The scroll cue: a fade and a chevron at each end of a menu's scroll view, shown while content
// lies beyond that edge, on the virtual clock (0.05 s a frame).
#include "ui/ui_scroll_cue.h"

#include "contents/h_scroll_rect.h"
#include "core/update_m.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "screen/sc_size_m.h"
#include "ui/canvas_group_h.h"
#include "ui/main_ui_scene.h"
#include "ui/menu_widgets.h"
#include "ui/ui_swap_contents.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace uitest;

class ScrollCueTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        OnePixelPerUIUnit();
        pf::GameObject::Create("Hub")->AddComponent<UpdateM>();
    }
    void TearDown() override {
        UpdateM::ResetEvents();
        ScSizeM::ResetStatics();
        MenuTest::TearDown();
    }
    // A 400 x 800 view over a content `len` long on the axis, with the cues of the menus.
    void Build(float len, HScrollRect::AxisType axis) {
        pf::GameObject* holder = Holder();
        holder->AddComponent<CanvasGrpHRoot>();
        pf::GameObject* vp = MakeRect("view", {0, 0, kW, kH}, holder);
        vp->AddComponent<pf::EmptyGraphic>();
        view = vp->AddComponent<HScrollRect>();
        view->m_Axis = axis;
        content = pf::GameObject::CreateUI("content", vp)->rectTransform();
        const bool y = axis == HScrollRect::AxisType::Y_Vertical;
        content->SetAnchorMin(y ? pf::Vec2{0, 1} : pf::Vec2{0, 0});
        content->SetAnchorMax(y ? pf::Vec2{1, 1} : pf::Vec2{0, 1});
        content->SetPivot(y ? pf::Vec2{0.5f, 1} : pf::Vec2{0, 0.5f});
        content->SetSizeDelta(y ? pf::Vec2{0, len} : pf::Vec2{len, 0});
        view->m_Content = content;
        cue = AddScrollCues(view, menu_style::PANEL_FADE);
        holder->SetActive(true);
        Frame();
    }
    float StartAlpha() const { return cue->m_StartCue.Get()->alpha(); }
    float EndAlpha() const { return cue->m_EndCue.Get()->alpha(); }

    HScrollRect* view = nullptr;
    pf::RectTransform* content = nullptr;
    UIScrollCue* cue = nullptr;
};

TEST_F(ScrollCueTest, ShowsAtAnEdgeOnlyWhileContentLiesBeyondIt) {
    using Axis = HScrollRect::AxisType;
    struct Case {
        const char* name;
        Axis axis;
        float len, pos;  // pos: how far the list is scrolled from its start
        bool start, end;
    };
    const Case cases[] = {
        {"shorter than the view (centred)", Axis::Y_Vertical, 500.f, 0.f, false, false},
        {"exactly the view", Axis::Y_Vertical, 800.f, 0.f, false, false},
        {"a sliver over, from rounding", Axis::Y_Vertical, 802.f, 0.f, false, false},
        {"cut at the bottom", Axis::Y_Vertical, 1300.f, 0.f, false, true},
        {"scrolled halfway", Axis::Y_Vertical, 1300.f, 250.f, true, true},
        {"scrolled to the end", Axis::Y_Vertical, 1300.f, 500.f, true, false},
        // A horizontal list starts at the left: its position grows negative as it scrolls.
        {"sideways, cut at the right", Axis::X_Holizontal, 900.f, 0.f, false, true},
        {"sideways, at the right end", Axis::X_Holizontal, 900.f, -500.f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.len, c.axis);
        view->SetContentPos(c.pos);
        view->StopMove();
        Frame(5);
        EXPECT_EQ(cue->moreBeforeStart(), c.start);
        EXPECT_EQ(cue->moreAfterEnd(), c.end);
        EXPECT_EQ(StartAlpha(), c.start ? 1.f : 0.f);
        EXPECT_EQ(EndAlpha(), c.end ? 1.f : 0.f);
        TearDown();
        SetUp();
    }
}

TEST_F(ScrollCueTest, FadesOutAsTheListReachesItsEnd) {
    Build(1300.f, HScrollRect::AxisType::Y_Vertical);
    EXPECT_EQ(EndAlpha(), 1.f) << "set at once when the page shows";
    EXPECT_EQ(StartAlpha(), 0.f);
    view->SetContentPos(500.f);
    view->StopMove();
    Frame();
    EXPECT_GT(EndAlpha(), 0.f) << "fades, does not vanish";
    EXPECT_LT(EndAlpha(), 1.f);
    Frame(3);
    EXPECT_EQ(EndAlpha(), 0.f);
    EXPECT_EQ(StartAlpha(), 1.f);
}

// The menus' own pages carry the cue: the settings list is cut on a phone held sideways, and the
// cue goes once it is scrolled to its last row.
class MenuPageCueTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        pf::Canvas::SetScreenSizeOverride({kH, kW});
        pf::GameObject::Create("Hub")->AddComponent<UpdateM>();
        ui = BuildMainUiScene({});
        Frame();
    }
    void TearDown() override {
        UpdateM::ResetEvents();
        MenuTest::TearDown();
    }
    UIScrollCue* CueOf(pf::GameObject* page) {
        pf::Transform* t = page->transform();
        for (const char* name : {"Area", "Panel", "View"})
            if (t) t = t->Find(name);
        return t ? t->gameObject()->GetComponent<UIScrollCue>() : nullptr;
    }
    MainUiScene ui;
};

TEST_F(MenuPageCueTest, SettingsListIsCutUntilScrolledToItsEnd) {
    UIScrollCue* cue = CueOf(ui.settingsPage);
    ASSERT_TRUE(cue);
    ui.pages->SetContent(PAGE_SETTINGS, false);
    Frame(3);
    ASSERT_TRUE(cue->moreAfterEnd()) << "the list is longer than an 800 x 400 screen shows";
    EXPECT_FALSE(cue->moreBeforeStart());
    EXPECT_EQ(cue->m_EndCue.Get()->alpha(), 1.f);

    HScrollRect* view = cue->m_Scroll.Get();
    const float viewH = view->gameObject()->rectTransform()->rect().height;
    view->SetContentPos(view->m_Content.Get()->rect().height - viewH);
    view->StopMove();
    Frame(5);
    EXPECT_FALSE(cue->moreAfterEnd());
    EXPECT_EQ(cue->m_EndCue.Get()->alpha(), 0.f);
    EXPECT_EQ(cue->m_StartCue.Get()->alpha(), 1.f);
}

}  // namespace
