// The content menu as the program builds it: sections and buttons made from one template each,
// titles by pack, picking a look (or the active one), the selection marks, thumbnails and culling.
#include "contents/content_m.h"
#include "contents/h_scroll_rect.h"
#include "contents/ui_cont_ctrler.h"
#include "core/ston_base.h"
#include "core/update_m.h"
#include "input/h_input_module.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "screen/sc_size_m.h"
#include "ui/content_menu_scene.h"
#include "ui/localize_text.h"
#include "ui/menu_pages.h"
#include "ui/ui_swap_contents.h"
#include "ui/ui_test_support.h"
#include "ui/ui_toggle_show.h"

namespace {

using namespace uitest;

// Makes one pack per count, pack ids counting from 1 and content ids from 0. Packs({4, 2, 6})
// gives P1-0 to P1-3, P2-0 and P2-1, then P3-0 to P3-5; the tests rebuild these ids to check what
// a button shows.
std::shared_ptr<ContentPackList> Packs(std::initializer_list<int> counts) {
    auto list = std::make_shared<ContentPackList>();
    int p = 0;
    for (int n : counts) {
        PackClass pack;
        pack.PackID = "P" + std::to_string(++p);
        for (int i = 0; i < n; ++i) {
            auto cs = std::make_unique<ContSetting>();
            cs->SetID(pack.PackID + "-" + std::to_string(i));
            cs->m_MatList.resize(1);
            // Every content but the first of each pack shows a picture that exists.
            if (i > 0) cs->m_ThumbImg = "textures/matcap_glossy";
            // The list takes over the unique_ptr; the pack entry keeps just what Adopt returns.
            pack.ContentList.push_back({list->Adopt(std::move(cs))});
        }
        list->PackList.push_back(std::move(pack));
    }
    return list;
}

class ContentMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        OnePixelPerUIUnit();
        pf::GameObject* r = pf::GameObject::Create("Root");
        r->SetTag(StonBase::ROOT_TAG);
        cm = r->AddComponent<ContentM>();
        r->AddComponent<UpdateM>();
        cm->SetContentList(Packs({4, 2, 6}));
        // Subscribed after SetContentList, so a pick fired by that call would not be counted:
        // picks holds only what the test itself causes. The callback captures the fixture, which
        // is why TearDown resets the event.
        ContentM::EvtContentPicked.Add(HCallback<>([this] { ++picks; }));
        // Sets esGo, which the next line needs to attach the input module.
        MakeEventSystem();
        esGo->AddComponent<HInputModule>();

        holder = Holder();
        holder->AddComponent<CanvasGrpHRoot>();
        swap = holder->AddComponent<UISwapContents>();
        pf::GameObject* main = MakeRect("main", {0, 0, kW, kH}, holder);
        main->AddComponent<CanvasGroupH>();
        page = BuildMenuPage(holder, canvasGo, {"ContMenu", "Cont.Title", 1000.f, 100000.f, false},
                             [this] { swap->SetContent0(true); });
        ctrler = BuildContentMenu(page, swap);
        // The order fixes the indexes: 0 is the main view, 1 the menu page. With 1 as the default
        // the menu starts out open, so tests can tap its buttons straight away. The holder is
        // activated only after both fields are filled in.
        swap->m_ContentsList = {main->GetComponent<CanvasGroupH>(), page.page->GetComponent<CanvasGroupH>()};
        swap->m_DefaultContentIdx = 1;
        holder->SetActive(true);
        Frame(2);
    }
    // Events and statics outlive a single test, so they are cleared here, the pick event first
    // because its callback points into this fixture. StonBase is reset last, after the base
    // TearDown.
    void TearDown() override {
        ContentM::EvtContentPicked.Reset();
        UpdateM::ResetEvents();
        ScSizeM::ResetStatics();
        MenuTest::TearDown();
        StonBase::ResetForTests();
    }
    // Both indexes count from 0, so Btn(2, 5) is content P3-5. They must stay within the counts
    // the current list was built with.
    UIContBtn* Btn(int pack, int i) {
        return ctrler->PackUIs()[size_t(pack)].Get()->BtnUIs()[size_t(i)].Get();
    }
    // Corners 0 and 2 lie diagonally opposite, so their average is the middle: (0, 0) and (100,
    // 40) give (50, 20).
    pf::Vec2 Centre(UIContBtn* b) {
        pf::Vec3 c[4];
        b->gameObject()->rectTransform()->GetWorldCorners(c);
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
    // Press and release get a frame each. Frame() drops the ended touch afterwards, so finger 1 is
    // free for the next tap.
    void Tap(pf::Vec2 p) {
        Down(1, p);
        Frame();
        Up(1);
        Frame();
    }
    // Reads the alpha of the group that the mark's toggle drives. It may still be fading just
    // after a tap, so let some frames pass before expecting 0 or 1.
    float MarkAlpha(UIContBtn* b) {
        return b->m_SelectedMarkGrp.Get()
            ->m_Target.Get()
            ->gameObject()
            ->GetComponent<pf::CanvasGroup>()
            ->alpha();
    }
    float PageAlpha() { return page.page->GetComponent<pf::CanvasGroup>()->alpha(); }

    ContentM* cm = nullptr;
    pf::GameObject* holder = nullptr;
    UISwapContents* swap = nullptr;
    MenuPage page;
    UIContCtrler* ctrler = nullptr;
    int picks = 0;
};

TEST_F(ContentMenuTest, OneTemplateSectionBecomesASectionPerPackWithAButtonPerContent) {
    ASSERT_EQ(ctrler->PackUIs().size(), 3u);
    const size_t counts[3] = {4, 2, 6};
    for (size_t p = 0; p < 3; ++p) {
        UIContPack* pack = ctrler->PackUIs()[p].Get();
        ASSERT_EQ(pack->BtnUIs().size(), counts[p]) << "pack " << p;
        EXPECT_EQ(*pack->PackID(), "P" + std::to_string(p + 1));
        EXPECT_EQ(pack->m_PackNameLocalize.Get()->m_LocalizationKey, "Shop.Item.P" + std::to_string(p + 1));
        for (size_t i = 0; i < counts[p]; ++i)
            EXPECT_EQ(pack->BtnUIs()[i].Get()->Content()->ID(), *pack->PackID() + "-" + std::to_string(i));
    }
    // The flat list runs across all sections: 4 + 2 + 6 = 12.
    EXPECT_EQ(ctrler->BtnList().size(), 12u);

    // A later, shorter list: the surplus sections go from the end, the first ones are reused.
    UIContPack* first = ctrler->PackUIs()[0].Get();
    swap->SetContent0(false);
    cm->SetContentList(Packs({1}));
    // The controller has its own list field, so it must be given the new list before the page is
    // shown again.
    ctrler->m_ContentList = cm->m_ContentList;
    swap->SetContent1(false);
    Frame();
    ASSERT_EQ(ctrler->PackUIs().size(), 1u);
    EXPECT_EQ(ctrler->PackUIs()[0].Get(), first);
    // The reused section also drops its surplus buttons, from four to one.
    EXPECT_EQ(first->BtnUIs().size(), 1u);
}

// Each look carries its name under the thumbnail: the text of its key, or its id where the table
// has none (never a clone's old name).
TEST_F(ContentMenuTest, EveryButtonShowsItsLooksName) {
    // The first and last button of the first section and the last of the last one.
    for (UIContBtn* b : {Btn(0, 0), Btn(0, 3), Btn(2, 5)}) {
        LocalizeText* name = b->m_NameLocalize.Get();
        ASSERT_TRUE(name) << b->Content()->ID();
        EXPECT_EQ(name->m_LocalizationKey, "Cont.Name." + b->Content()->ID());
        pf::Text* text = name->gameObject()->GetComponent<pf::Text>();
        ASSERT_TRUE(text);
        // The made-up ids have no entry in the table, so the label falls back to the id: key
        // Cont.Name.P3-5 shows P3-5.
        EXPECT_EQ(text->text(), b->Content()->ID());
        EXPECT_TRUE(name->gameObject()->activeInHierarchy());
        // Below the thumbnail, inside the button.
        pf::Vec3 n[4], t[4], c[4];
        name->gameObject()->rectTransform()->GetWorldCorners(n);
        b->m_Thumb.Get()->rectTransform()->GetWorldCorners(t);
        b->gameObject()->rectTransform()->GetWorldCorners(c);
        // Corner 0 is the bottom and corner 2 the top, with y pointing up. The label may overlap
        // the thumbnail by 20 units: with the thumbnail's bottom at 100, its top may reach 120.
        EXPECT_LE(n[2].y, t[0].y + 20.f);
        EXPECT_GE(n[0].y, c[0].y - 0.5f);
    }
}

TEST_F(ContentMenuTest, TappingTheActiveLookOnlyClosesTheMenu) {
    UIContBtn* active = Btn(0, 0);
    // Nothing has been tapped yet: setting the list already selected the first content of the
    // first pack.
    ASSERT_EQ(cm->Selected(), active->Content());
    EXPECT_EQ(MarkAlpha(active), 1.f);
    Tap(Centre(active));
    Frame(10);
    EXPECT_EQ(picks, 0) << "no refill";
    EXPECT_EQ(PageAlpha(), 0.f) << "the menu closed";
}

TEST_F(ContentMenuTest, TappingAnotherLookPicksItMovesTheMarkAndCloses) {
    UIContBtn* old = Btn(0, 0);
    UIContBtn* other = Btn(0, 1);  // in view: one column at this width
    Tap(Centre(other));
    EXPECT_EQ(cm->Selected(), other->Content());
    EXPECT_EQ(picks, 1) << "the box is refilled with the new look";
    // Checked right after the tap: selection, event and scroll target change at once, while the
    // mark and the page need the frames below to fade.
    EXPECT_EQ(ctrler->scrollView()->m_FocusTarget.Get(), other->RectTra());
    Frame(12);
    EXPECT_EQ(MarkAlpha(old), 0.f);
    EXPECT_EQ(MarkAlpha(other), 1.f);
    EXPECT_EQ(PageAlpha(), 0.f);
}

TEST_F(ContentMenuTest, AContentWithoutAThumbnailShowsNoImage) {
    // activeSelf reads the object's own flag, so the result does not depend on whether its parents
    // are shown.
    EXPECT_FALSE(Btn(0, 0)->m_Thumb.Get()->gameObject()->activeSelf());
    EXPECT_TRUE(Btn(0, 1)->m_Thumb.Get()->gameObject()->activeSelf());
    EXPECT_TRUE(Btn(0, 0)->m_Circle.Get()->gameObject()->activeSelf());
}

TEST_F(ContentMenuTest, ItemsOutOfViewAreTransparentUntilAScrollBringsThemIn) {
    // 400 x 800 and three sections: the list is taller than the view, so its last row starts out
    // of view.
    UIContBtn* last = Btn(2, 5);
    const auto alpha = [](UIContBtn* b) { return b->gameObject()->GetComponent<pf::CanvasGroup>()->alpha(); };
    // Guards the premise: were the last button already the focus target, the scroll below would
    // prove nothing.
    ASSERT_FALSE(ctrler->scrollView()->m_FocusTarget.Get() == last->RectTra());
    EXPECT_EQ(alpha(Btn(0, 0)), 1.f);
    EXPECT_EQ(alpha(last), 0.f);
    ctrler->scrollView()->ForceFocus(last->RectTra());
    Frame();
    EXPECT_EQ(alpha(last), 1.f);
    // Culling works both ways: the first button has now left the view.
    EXPECT_EQ(alpha(Btn(0, 0)), 0.f);
}

}  // namespace
