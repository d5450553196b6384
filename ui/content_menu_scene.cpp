/*
 * Builds the grid of content buttons and places it by arithmetic from a few sizes. The builder
 * makes one section with one button, then gives the controller and the sections callbacks for
 * making more and laying them out. Layout runs from the top down: sections are stacked, buttons
 * are placed within them, and the summed height goes to the page's content object. A change of
 * screen size while the menu shows runs the same layout again. Lists, sections and buttons stay
 * inactive until their parts are wired together.
 */
#include "ui/content_menu_scene.h"

#include "contents/content_m.h"
#include "contents/h_scroll_culling_elements.h"
#include "contents/h_scroll_rect.h"
#include "contents/ui_cont_ctrler.h"
#include "input/ui_pass_tch_drag_event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image_circle.h"
#include "platform/ui/ui_round_rect.h"
#include "screen/sc_size_m.h"
#include "ui/canvas_group_h.h"
#include "ui/localize_text.h"
#include "ui/menu_pages.h"
#include "ui/menu_widgets.h"
#include "ui/ui_button_actions.h"
#include "ui/ui_button_figure.h"
#include "ui/ui_guru_guru.h"
#include "ui/ui_swap_contents.h"
#include "ui/ui_toggle_show.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace menu_build;
namespace st = menu_style;

constexpr float THUMB = 172.f;  // thumbnail disc
constexpr float CELL = 214.f;   // grid pitch across
constexpr float NAME_H = 66.f;  // the look's name under its thumbnail (two short lines)
constexpr float NAME_SIZE = 27.f;
// 214 + 66 - 14 = 266: the name's band reaches 14 units into the square that holds the thumbnail.
constexpr float CELL_H = CELL + NAME_H - 14.f;     // grid pitch down
// (266 - 214) / 2 = 26 units above the cell's centre, which is the middle of the cell's top 214
// units.
constexpr float THUMB_Y = (CELL_H - CELL) * 0.5f;  // the thumbnail sits above the name
constexpr float TITLE_H = 86.f;                    // section title band
constexpr float SECTION_GAP = 22.f;
constexpr float SIDE = 24.f;

// One content button: ring, round thumbnail, selection mark (a spinning accent arc and a glow).
UIContBtn* MakeButton(UIContPack& pack, UIContCtrler* ctrler, UISwapContents* swap) {
    pf::GameObject* go =
        Anchored("ContBtn", pack.m_Pallet.Get()->gameObject(), {0.f, 1.f}, {0, 0}, {CELL, CELL_H});
    // LayoutPack positions buttons by the centre of their cell, so the pivot must be the centre
    // too.
    go->rectTransform()->SetPivot({0.5f, 0.5f});
    go->SetActive(false);
    // Gives touches one graphic over the whole cell, name and gaps included, as the disc, ring and
    // mark are taken out of raycasts below.
    go->AddComponent<pf::EmptyGraphic>();
    auto* btn = go->AddComponent<UIContBtn>();
    btn->m_Ctrler = ctrler;
    btn->m_Swap = swap;

    // Made before the ring and the disc so that they draw over it. At 206 units across against the
    // ring's 180, the glow shows as a rim 13 units wide.
    pf::GameObject* mark =
        Anchored("SelectedMark", go, {0.5f, 0.5f}, {0, THUMB_Y}, {THUMB + 34.f, THUMB + 34.f});
    auto* glow = mark->AddComponent<pf::UIRoundRect>();
    glow->radius = (THUMB + 34.f) * 0.5f;
    glow->SetColor({st::ACCENT.r, st::ACCENT.g, st::ACCENT.b, 0.22f});
    glow->SetRaycastTarget(false);
    mark->AddComponent<CanvasGroupH>();
    pf::GameObject* arcGo = Stretched("Arc", mark);
    auto* arc = arcGo->AddComponent<pf::UIImageCircle>();
    arc->m_thickness = 0.09f;
    arc->SetColor(st::ACCENT);
    arc->SetRaycastTarget(false);
    arcGo->AddComponent<UIGuruGuru>();
    // The toggle sits on the button but acts on the mark, which starts hidden.
    auto* markToggle = go->AddComponent<UIToggleShow>();
    markToggle->m_Target = mark->rectTransform();
    markToggle->m_DefaultVal = DefaultTyp::Hide;
    markToggle->m_DurShow = 0.3f;
    btn->m_SelectedMarkGrp = markToggle;

    pf::GameObject* ringGo = Anchored("Circle", go, {0.5f, 0.5f}, {0, THUMB_Y}, {THUMB + 8.f, THUMB + 8.f});
    auto* ring = ringGo->AddComponent<pf::UIRoundRect>();
    ring->radius = (THUMB + 8.f) * 0.5f;
    ring->SetColor({1.f, 1.f, 1.f, 0.30f});
    ring->SetRaycastTarget(false);
    btn->m_Circle = ring;

    pf::GameObject* thumbGo = Anchored("Thumb", go, {0.5f, 0.5f}, {0, THUMB_Y}, {THUMB, THUMB});
    auto* thumb = thumbGo->AddComponent<pf::UIImageCircle>();
    thumb->m_thickness = 1.f;
    thumb->m_scale = 0.8f;  // the disc shows the middle of the picture
    thumb->SetRaycastTarget(false);
    btn->m_Thumb = thumb;

    pf::GameObject* nameBox = Anchored("NameBox", go, {0.5f, 0.f}, {0.f, 0.f}, {CELL - 10.f, NAME_H});
    pf::Text* name =
        Label(nameBox, "Name", "", NAME_SIZE, st::TEXT, static_cast<int>(pf::TextAnchor::UpperCenter));
    name->SetLineSpacing(0.92f);
    btn->m_NameLocalize = name->gameObject()->AddComponent<LocalizeText>();

    // Disc and ring are both targets, so they change size together; the mark and the name are left
    // out.
    auto* look = go->AddComponent<UIButtonChangeImageSize>();
    look->m_TargetList.emplace_back(thumbGo->transform());
    look->m_TargetList.emplace_back(ringGo->transform());
    look->size = 0.92f;
    // The action keeps a handle, not the raw pointer, so a press that arrives after the button is
    // gone does nothing.
    go->AddComponent<UIButtonOnClickAction>()->OnClickActions.Add([h = pf::Handle<UIContBtn>(btn)] {
        if (UIContBtn* b = h.Get()) b->BtnPressed();
    });
    go->AddComponent<UIPassTchDragEvent>();
    go->AddComponent<HScrollCullingElements>();
    go->SetActive(true);
    return btn;
}

int Columns(const UIContPack& pack) {
    // Whole cells that fit between the side margins. A section 1000 wide leaves 952, and 952 / 214
    // = 4.4 gives 4 columns. The floor of 1 also covers a width of 0, so the divisions by the
    // column count never meet a zero.
    const float w = pack.gameObject()->rectTransform()->rect().width - 2.f * SIDE;
    return std::max(1, static_cast<int>(std::floor(w / CELL)));
}

float SectionHeight(const UIContPack& pack) {
    const int n = static_cast<int>(pack.BtnUIs().size());
    // Rounds up to whole rows: 9 buttons in 4 columns give (9 + 3) / 4 = 3 rows and a height of 86
    // + 3 * 266 = 884. Without buttons only the title band remains.
    const int rows = (n + Columns(pack) - 1) / Columns(pack);
    return TITLE_H + static_cast<float>(rows) * CELL_H;
}

// Buttons in rows, the grid centred in the section.
void LayoutPack(UIContPack& pack) {
    const int cols = Columns(pack);
    const int n = static_cast<int>(pack.BtnUIs().size());
    const float w = pack.gameObject()->rectTransform()->rect().width;
    // Every section uses the full grid, so the titles and the first column line up down the list.
    const int used = cols;
    // At a width of 1000 with 4 columns this is (1000 - 856) / 2 = 72. A thumbnail sits another
    // (214 - 172) / 2 = 21 inside its cell, so the title gives up 93 units on each side, 186 in
    // all.
    const float left = (w - static_cast<float>(used) * CELL) * 0.5f;
    // The title starts where the grid's first thumbnail does.
    if (pf::RectTransform* title = pack.m_PackNameLocalize.Get() ? pack.m_PackNameLocalize.Get()
                                                                       ->gameObject()
                                                                       ->transform()
                                                                       ->parent()
                                                                       ->gameObject()
                                                                       ->rectTransform()
                                                                 : nullptr)
        title->SetSizeDelta({-2.f * (left + (CELL - THUMB) * 0.5f), TITLE_H});
    for (int i = 0; i < n; ++i) {
        UIContBtn* b = pack.BtnUIs()[static_cast<size_t>(i)].Get();
        // A button that is gone leaves its cell empty; the others keep the place their index gives
        // them.
        if (!b) continue;
        const int r = i / cols, c = i % cols;
        // Cell centres, with y negative going down. Button 5 in 4 columns is row 1, column 1: x =
        // left + 321, y = -399.
        b->gameObject()->rectTransform()->SetAnchoredPosition(
            {left + (static_cast<float>(c) + 0.5f) * CELL, -(static_cast<float>(r) + 0.5f) * CELL_H});
    }
}

// Stacks the sections from 8 units below the top. With heights of 884 and 352 the second starts at
// 8 + 884 + 22 = 914 and the content becomes 1288 high, the last gap staying as a bottom margin. A
// section that is gone takes no room.
void LayoutMenu(UIContCtrler& ctrler, pf::GameObject* content) {
    float y = 8.f;
    for (const auto& h : ctrler.PackUIs()) {
        UIContPack* p = h.Get();
        if (!p) continue;
        pf::RectTransform* rt = p->gameObject()->rectTransform();
        rt->SetAnchoredPosition({0.f, -y});
        LayoutPack(*p);
        const float height = SectionHeight(*p);
        rt->SetSizeDelta({0.f, height});
        y += height + SECTION_GAP;
    }
    SetContentHeight(content, y);
}

UIContPack* MakeSection(UIContCtrler& ctrler, UISwapContents* swap) {
    // Room for the title and one row, until LayoutMenu sets the height from the real button count.
    pf::GameObject* go = TopRow("ContPack", ctrler.gameObject(), 0.f, TITLE_H + CELL_H);
    go->SetActive(false);
    auto* pack = go->AddComponent<UIContPack>();
    pack->m_Ctrler = &ctrler;
    pf::GameObject* titleRow = TopRow("Title", go, 0.f, TITLE_H, SIDE + 18.f);
    pf::Text* t =
        Label(titleRow, "Text", "", st::BODY, st::TEXT_DIM, static_cast<int>(pf::TextAnchor::MiddleLeft));
    pack->m_PackNameLocalize = t->gameObject()->AddComponent<LocalizeText>();
    // Starts below the title band, so button rows count from there, matching the title height that
    // SectionHeight adds.
    pf::GameObject* pallet = Stretched("Pallet", go, {0.f, 0.f}, {0.f, -TITLE_H});
    pack->m_Pallet = pallet->rectTransform();
    // The pack keeps this callback beyond the present call, so it holds handles and resolves them
    // anew for each button.
    pack->m_BtnTemplate = [c = pf::Handle<UIContCtrler>(&ctrler), s = pf::Handle<UISwapContents>(swap)](
                              UIContPack& p) { return MakeButton(p, c.Get(), s.Get()); };
    pack->m_Layout = &LayoutPack;
    go->SetActive(true);
    return pack;
}

// Lays the menu out again when the screen turns while it shows.
class UIContMenuRelayout : public UIChildH {
public:
    pf::Handle<UIContCtrler> m_Ctrler;
    pf::Handle<pf::GameObject> m_Content;
    void Relayout() {
        if (UIContCtrler* c = m_Ctrler.Get(); c && m_Content.Get()) LayoutMenu(*c, m_Content.Get());
    }

protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override {
        // OnHided builds a callback from the same object and method, which is how this one is
        // found and removed. Keep the two in step.
        ScSizeM::AddEventSizeChanged2(HCallback<>(this, &UIContMenuRelayout::Relayout));
    }
    void OnHided() override {
        ScSizeM::RemEventSizeChanged2(HCallback<>(this, &UIContMenuRelayout::Relayout));
    }
};

}  // namespace

// The list goes active last, once the first section, both callbacks and the relayout helper are in
// place.
UIContCtrler* BuildContentMenu(const MenuPage& page, UISwapContents* swap) {
    pf::GameObject* list = Stretched("ContList", page.content);
    list->SetActive(false);
    auto* ctrler = list->AddComponent<UIContCtrler>();
    // The authored layout: one section with one button, the templates of the rest.
    UIContPack* first = MakeSection(*ctrler, swap);
    // The returned pointer can be dropped, as MakeButton has already put the button under the
    // pack's pallet.
    first->m_BtnTemplate(*first);
    ctrler->m_PackTemplate = [swap = pf::Handle<UISwapContents>(swap)](UIContCtrler& c) {
        return MakeSection(c, swap.Get());
    };
    pf::GameObject* content = page.content;
    ctrler->m_Layout = [content](UIContCtrler& c) { LayoutMenu(c, content); };
    auto* relayout = list->AddComponent<UIContMenuRelayout>();
    relayout->m_Ctrler = ctrler;
    relayout->m_Content = content;
    list->SetActive(true);
    return ctrler;
}
