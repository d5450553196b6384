/*
 * Builds the settings page as a column of rows, and lends some of its row builders to other pages.
 * BuildSettingsMenu creates an inactive list under the page's content, adds rows for the given
 * providers plus the fixed choosers and buttons, then activates the list and stacks what is still
 * shown. MenuRows hands out provisional positions while building; UIRowStack later closes the gaps
 * of hidden rows and sets the scroll height. Values stay with their providers, which the cells
 * refer to, and button actions reach their components through handles. The choosers for language
 * and the reset also raise the save flag of UISavePrefsOnHide.
 */
#include "ui/settings_menu_scene.h"

#include "input/ui_pass_tch_drag_event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_round_rect.h"
#include "ui/localize_pref_btn_receiver.h"
#include "ui/localize_text.h"
#include "ui/menu_pages.h"
#include "ui/menu_text.h"
#include "ui/menu_widgets.h"
#include "ui/ui_cell_slider.h"
#include "ui/ui_pref_btns.h"

#include <string>

namespace {

using namespace menu_build;
namespace st = menu_style;

constexpr float SLIDER_ROW_H = 170.f;
constexpr float ROW_H = st::TOUCH_MIN + 4.f;  // a whole row is a toggle's or a button's touch area
constexpr float SIDE = 18.f;
constexpr float TRACK_W = 132.f, TRACK_H = 72.f;
constexpr float BAR_H = 14.f;
constexpr float VALUE_W = 150.f;  // a slider's value, over the bar's right end
constexpr float INFO_W = 220.f;   // a read-only value
constexpr float CHOOSER_W = 380.f, ARROW = 84.f;
constexpr int LEFT = static_cast<int>(pf::TextAnchor::MiddleLeft);
constexpr int RIGHT = static_cast<int>(pf::TextAnchor::MiddleRight);
constexpr int CENTER = static_cast<int>(pf::TextAnchor::MiddleCenter);

pf::Rgba Mix(pf::Rgba a, pf::Rgba b, float t) {
    return a + (b - a) * t;
}

// Keeps a knob on the bar's fill (the fill glides, so the knob follows it each frame).
class UISliderKnob : public pf::Component {
public:
    pf::Handle<pf::UIImage> m_Fill;

protected:
    // Runs in LateUpdate so that a fill changed in this frame's Update is already in place. The
    // fill amount becomes the knob's horizontal anchor: 0.25 puts it a quarter along the bar,
    // whatever the bar's width. An unchanged amount is skipped, which spares setting the anchors
    // again.
    void LateUpdate() override {
        const pf::UIImage* f = m_Fill.Get();
        pf::RectTransform* rt = gameObject()->rectTransform();
        if (!f || !rt) return;
        const float a = f->fillAmount();
        if (rt->anchorMin().x == a) return;
        rt->SetAnchorMin({a, 0.5f});
        rt->SetAnchorMax({a, 0.5f});
    }
};

using Rows = MenuRows;

// One part of a slider's bar, filled from `origin`.
pf::UIImage* FilledBar(const char* name, pf::GameObject* bar, pf::Rgba color, pf::FillOrigin origin) {
    auto* img = Stretched(name, bar)->AddComponent<pf::UIImage>();
    img->SetColor(color);
    img->SetType(pf::ImageType::Filled);
    img->SetFillMethod(pf::FillMethod::Horizontal);
    img->SetFillOrigin(origin);
    img->SetRaycastTarget(false);
    return img;
}

// A row with its label on the left; `control` is the width the row's control takes on the right,
// which the label's box leaves free (a long label wraps or shrinks instead of running under it).
pf::GameObject* RowBase(Rows& rows, const char* name, float height, const std::string& key, float control,
                        float labelTop = 0.f) {
    pf::GameObject* row = rows.Next(name, height);
    RoundFill(row, st::ROW, st::ROW_RADIUS);
    // Measured from the row's right edge: the control's width plus the padding, such as 36 + 150 =
    // 186 for a slider's value.
    const float right = st::PAD + control;
    pf::GameObject* labelBox = Stretched("LabelBox", row, {st::PAD, 0.f}, {-right, 0.f});
    // A positive labelTop turns the full-height box into a strip at the top: 92 leaves the lower
    // 78 units of a 170-unit slider row for its bar.
    if (labelTop > 0.f) {
        labelBox->rectTransform()->SetAnchorMin({0.f, 1.f});
        labelBox->rectTransform()->SetOffsetMin({st::PAD, -labelTop});
    }
    Label(labelBox, "Label", key, st::BODY, st::TEXT, LEFT);
    return row;
}

UICellSlider* SliderRow(Rows& rows, const char* name, const std::string& key, ICellSliderCtrlValue* p,
                        int32_t id, float minV, float midV, float maxV, float unit, float logScale = 1.f) {
    pf::GameObject* row = RowBase(rows, name, SLIDER_ROW_H, key, VALUE_W, 92.f);
    // The row is inactive while it is put together, so its components first become active with the
    // target, range and images all set. Activating it earlier would let the cell start half wired.
    row->SetActive(false);
    pf::GameObject* valueBox = TopRow("ValueBox", row, 0.f, 92.f, st::PAD);
    pf::Text* value = Label(valueBox, "Value", "", st::SMALL, st::TEXT_DIM, RIGHT);

    pf::GameObject* bar = pf::GameObject::CreateUI("Bar", row);
    pf::RectTransform* brt = bar->rectTransform();
    brt->SetAnchorMin({0.f, 0.f});
    brt->SetAnchorMax({1.f, 0.f});
    brt->SetPivot({0.5f, 0.5f});
    // The bar ends 36 + 14 = 50 units inside the row on both sides, so the knob, which reaches 23
    // beyond the bar at 0 and at full, stays inside the row.
    brt->SetSizeDelta({-2.f * (st::PAD + 14.f), BAR_H});
    brt->SetAnchoredPosition({0.f, 48.f});
    pf::UIImage* base = FilledBar("Base", bar, st::TRACK, pf::FillOrigin::Right);
    pf::UIImage* fill = FilledBar("Fill", bar, st::ACCENT, pf::FillOrigin::Left);
    pf::GameObject* knob = Anchored("Knob", bar, {0.f, 0.5f}, {0, 0}, {46.f, 46.f});
    // Anchored left the pivot on the knob's left edge; centring it puts the middle of the knob,
    // not its side, at the end of the fill.
    knob->rectTransform()->SetPivot({0.5f, 0.5f});
    auto* k = RoundFill(knob, {0.97f, 0.98f, 1.f, 1.f}, 23.f, 0.f);
    k->SetRaycastTarget(false);
    knob->AddComponent<UISliderKnob>()->m_Fill = fill;

    pf::GameObject* valid = Stretched("ValidArea", row, {-60.f, -120.f}, {60.f, 120.f});
    auto* cell = row->AddComponent<UICellSlider>();
    cell->m_Root = row;
    cell->m_SliderImg = fill;
    cell->m_SliderBaseImg = base;
    cell->m_ValidArea = valid->rectTransform();
    // The cell refers to its provider as a pf::Object, hence the cast across from the interface. A
    // provider that does not also derive from pf::Object comes out as null here, and the row would
    // have no target.
    cell->m_Target.Set(dynamic_cast<pf::Object*>(p));
    cell->m_ValID = id;
    cell->m_LogText = value;
    // Every value reads as a percentage: of full volume, of the usual tilt, of the fastest tapping.
    cell->m_LogFormat = "{0:P0}";
    cell->m_LogScale = logScale;
    cell->m_MinV = minV;
    cell->m_MidV = midV;
    cell->m_MaxV = maxV;
    cell->m_UnitLower = cell->m_UnitUpper = unit;
    row->AddComponent<UIPassTchDragEvent>();
    row->SetActive(true);
    return cell;
}

// Installed as a toggle's m_OnKnob: blends the track from TRACK at t = 0 to ACCENT at t = 1. It
// finds the plate through m_BaseRectTra, and does nothing without one.
void KnobColour(UICellToggle& cell, float t) {
    if (auto* track = cell.m_BaseRectTra.Get()
                          ? cell.m_BaseRectTra.Get()->gameObject()->GetComponent<pf::UIRoundRect>()
                          : nullptr)
        track->SetColor(Mix(st::TRACK, st::ACCENT, t));
}

// Stacks the rows that are shown, so a row that hid itself (no haptics on this device, no social
// page) leaves no gap; the scroll content ends after the last one. Again each time the list shows.
class UIRowStack : public UIChildH {
public:
    pf::Handle<pf::GameObject> m_Content;
    // The top margin matches the starting y of MenuRows, so a list with no hidden rows keeps the
    // positions Next gave it.
    float m_Top = 10.f, m_Bottom = 10.f;
    // Walks the list's children in order, so their order is the order on screen and the list
    // should hold nothing but rows. With rows 170 and 140 tall and a hidden one between, the tops
    // lie at 10 and 10 + 170 + 18 = 198; y ends at 356, and the content becomes 356 - 18 + 10 =
    // 348 high.
    void Stack() {
        pf::Transform* list = gameObject()->transform();
        float y = m_Top;
        for (int i = 0; i < list->childCount(); ++i) {
            pf::GameObject* row = list->GetChild(i)->gameObject();
            // Tests the row's own flag, since under an inactive page every row would otherwise
            // count as hidden.
            if (!row->activeSelf()) continue;
            pf::RectTransform* rt = row->rectTransform();
            rt->SetAnchoredPosition({rt->anchoredPosition().x, -y});
            y += rt->sizeDelta().y + st::GAP;
        }
        if (pf::GameObject* content = m_Content.Get()) SetContentHeight(content, y - st::GAP + m_Bottom);
    }

protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override { Stack(); }
    void OnHided() override {}
};

}  // namespace

// Call it once the rows are built and have had their chance to hide. A second call reuses the
// stack component rather than adding another, and stacks at once, without waiting for the next
// showing.
void StackShownRows(const MenuRows& rows, pf::GameObject* content) {
    auto* stack = rows.list->GetComponent<UIRowStack>();
    if (!stack) stack = rows.list->AddComponent<UIRowStack>();
    stack->m_Content = content;
    stack->Stack();
}

pf::GameObject* MenuRows::Next(const char* name, float height) {
    pf::GameObject* row = TopRow(name, list, y, height, SIDE);
    // Room is reserved for the row even if it hides later; Stack takes that back.
    y += height + st::GAP;
    return row;
}

UICellToggle* ToggleRow(MenuRows& rows, const char* name, const std::string& key, ICellToggleCtrlValue* p) {
    pf::GameObject* row = RowBase(rows, name, ROW_H, key, TRACK_W + st::GAP);
    row->SetActive(false);
    pf::GameObject* track = Anchored("Track", row, {1.f, 0.5f}, {-st::PAD, 0.f}, {TRACK_W, TRACK_H});
    RoundFill(track, st::TRACK, TRACK_H * 0.5f)->SetRaycastTarget(false);
    pf::GameObject* knob = Stretched("Knob", track);
    // The track is 72 high, so a 6-unit margin leaves a knob 60 high with a radius of 30: fully
    // round ends.
    pf::UIRoundRect* k = RoundFill(knob, {0.97f, 0.98f, 1.f, 1.f}, TRACK_H * 0.5f - 6.f);
    k->SetRaycastTarget(false);
    // The knob's anchors are moved by the cell; the offsets keep it inside the track.
    knob->rectTransform()->SetOffsetMin({6.f, 6.f});
    knob->rectTransform()->SetOffsetMax({-6.f, -6.f});
    auto* cell = row->AddComponent<UICellToggle>();
    cell->m_Root = row;
    cell->m_ToggleThumb = k;
    cell->m_BaseRectTra = track->rectTransform();
    cell->m_ValidArea = Stretched("ValidArea", row, {-60.f, -80.f}, {60.f, 80.f})->rectTransform();
    cell->m_Target.Set(dynamic_cast<pf::Object*>(p));
    cell->m_OnKnob = &KnobColour;
    row->AddComponent<UIPassTchDragEvent>();
    row->SetActive(true);
    return cell;
}

pf::Text* InfoRow(MenuRows& rows, const char* name, const std::string& key) {
    pf::GameObject* row = RowBase(rows, name, ROW_H, key, INFO_W);
    // The value's box spans the whole row and its text is aligned right, but the label gives way
    // for 220 units; a wider value would run into the label's box.
    pf::GameObject* box = Stretched("ValueBox", row, {st::PAD, 0.f}, {-st::PAD, 0.f});
    return Label(box, "Value", "", st::BODY, st::ACCENT, RIGHT);
}

namespace {

// "Label            ‹ value ›" with the two arrow buttons.
template <class OnLeft, class OnRight>
pf::Text* ChooserRow(Rows& rows, const char* name, const std::string& key, OnLeft left, OnRight right) {
    // The arrows' touch areas reach (TOUCH_MIN - ARROW) / 2 beyond the box on the left.
    pf::GameObject* row =
        RowBase(rows, name, ROW_H, key, CHOOSER_W - 14.f + (st::TOUCH_MIN - ARROW) * 0.5f + st::GAP);
    // From the row's right edge, the box runs from 22 to 402 and the left arrow's touch area to
    // 402 + 26 = 428. With a gap of 18 that makes 446, which is the padding of 36 plus the 410
    // reserved above.
    pf::GameObject* box = Anchored("Chooser", row, {1.f, 0.5f}, {-st::PAD + 14.f, 0.f}, {CHOOSER_W, ROW_H});
    pf::GameObject* l = Anchored("LAt", box, {0.f, 0.5f}, {0, 0}, {ARROW, ARROW});
    CircleButton("LBtn", l, MenuIcon::Left, ARROW, left);
    pf::GameObject* r = Anchored("RAt", box, {1.f, 0.5f}, {0, 0}, {ARROW, ARROW});
    CircleButton("RBtn", r, MenuIcon::Right, ARROW, right);
    pf::GameObject* mid = Stretched("Value", box, {ARROW + 6.f, 0.f}, {-(ARROW + 6.f), 0.f});
    return Label(mid, "Text", "", st::BODY, st::ACCENT, CENTER);
}

}  // namespace

SettingsMenu BuildSettingsMenu(const MenuPage& page, const SettingsProviders& pr) {
    SettingsMenu s;
    pf::GameObject* list = Stretched("PrefList", page.content);
    list->SetActive(false);
    list->AddComponent<UISavePrefsOnHide>();
    Rows rows{list};

    if (pr.sound) {
        s.sliders.push_back(SliderRow(rows, "VolSE", "Pref.VolSE", pr.sound, 0, 0.f, 0.5f, 1.f, 0.05f));
        s.sliders.push_back(SliderRow(rows, "VolBG", "Pref.VolBG", pr.sound, 1, 0.f, 0.5f, 1.f, 0.05f));
    }
    if (pr.autoTap)
        s.sliders.push_back(
            SliderRow(rows, "AutoTap", "Pref.AutoTap", pr.autoTap, 0, 0.f, 3.f, 10.f, 0.5f, 0.1f));
    if (pr.tilt) s.sliders.push_back(SliderRow(rows, "Tilt", "Pref.Tilt", pr.tilt, 0, 0.f, 1.f, 2.f, 0.05f));
    if (pr.haptic) s.toggles.push_back(ToggleRow(rows, "Haptic", "Pref.Haptic", pr.haptic));
    if (pr.hideBtns) s.toggles.push_back(ToggleRow(rows, "HideBtns", "Pref.HideBtns", pr.hideBtns));
    if (pr.neverSleep) s.toggles.push_back(ToggleRow(rows, "NeverSleep", "Pref.NeverSleep", pr.neverSleep));

    {
        // The component sits on the list and the arrows hold a handle to it rather than a pointer,
        // so a press after it is gone does nothing.
        auto* holder = list->AddComponent<UIPrefBtnQuality>();
        pf::Handle<UIPrefBtnQuality> h(holder);
        pf::Text* value = ChooserRow(
            rows, "Quality", "Pref.Quality",
            [h] {
                if (UIPrefBtnQuality* q = h.Get()) q->PrefBtnL();
            },
            [h] {
                if (UIPrefBtnQuality* q = h.Get()) q->PrefBtnR();
            });
        holder->m_Localize = value->gameObject()->AddComponent<LocalizeText>();
    }

    {
        auto* lang = list->AddComponent<LocalizePrefBtnReceiver>();
        pf::Handle<LocalizePrefBtnReceiver> h(lang);
        // The language is a preference: the menu saves it when it hides.
        pf::Text* value = ChooserRow(
            rows, "Lang", "Pref.Lang",
            [h] {
                if (LocalizePrefBtnReceiver* l = h.Get()) l->PrefBtnL();
                UISavePrefsOnHide::SetSaveFlag();
            },
            [h] {
                if (LocalizePrefBtnReceiver* l = h.Get()) l->PrefBtnR();
                UISavePrefsOnHide::SetSaveFlag();
            });
        // The key's text is each language's own name, so the label follows the choice.
        SetLabelKey(value->gameObject()->AddComponent<LocalizeText>(), "Pref.LangName");
    }

    // The buttons: reset (everything resettable on this page), other apps, the social page.
    pf::GameObject* btns = rows.Next("Buttons", ROW_H);
    auto* reset = btns->AddComponent<UIPrefBtnSettingsDefault>();
    reset->m_PrefsRoot = list;
    pf::GameObject* resetGo = Stretched("ResetAt", btns);
    // Each button's holder takes half the row, less half a gap: 9 units off on either side of the
    // middle leave 18 between them.
    resetGo->rectTransform()->SetAnchorMax({0.5f, 1.f});
    resetGo->rectTransform()->SetOffsetMax({-st::GAP * 0.5f, 0.f});
    s.resetBtn =
        PillButton("ResetBtn", resetGo, "Pref.Reset", [h = pf::Handle<UIPrefBtnSettingsDefault>(reset)] {
            if (UIPrefBtnSettingsDefault* r = h.Get()) r->ResetToDefaultAll();
            UISavePrefsOnHide::SetSaveFlag();  // the language and the quality mode are preferences too
        });
    Stretch(s.resetBtn->rectTransform());
    pf::GameObject* otherGo = Stretched("OtherAt", btns);
    otherGo->rectTransform()->SetAnchorMin({0.5f, 0.f});
    otherGo->rectTransform()->SetOffsetMin({st::GAP * 0.5f, 0.f});
    auto* other = otherGo->AddComponent<UIPrefBtnOtherApp>();
    s.otherAppsBtn =
        PillButton("OtherBtn", otherGo, "Pref.OtherApps", [h = pf::Handle<UIPrefBtnOtherApp>(other)] {
            if (UIPrefBtnOtherApp* o = h.Get()) o->ButtonPressed();
        });
    Stretch(s.otherAppsBtn->rectTransform());

    pf::GameObject* rateRow = rows.Next("Rate", ROW_H);
    auto* rate = rateRow->AddComponent<UIPrefBtnRate>();
    s.rateBtn = PillButton("RateBtn", rateRow, "Pref.Rate", [h = pf::Handle<UIPrefBtnRate>(rate)] {
        if (UIPrefBtnRate* r = h.Get()) r->ButtonPressed();
    });
    Stretch(s.rateBtn->rectTransform());

    // Without a social address the row hides itself (and takes no room).
    pf::GameObject* socialRow = rows.Next("Social", ROW_H);
    // Kept inactive until the component knows which row to hide and the button is in place.
    socialRow->SetActive(false);
    auto* social = socialRow->AddComponent<UIPrefBtnTwitter>();
    social->m_CellRoot = socialRow;
    pf::GameObject* socialBtn =
        PillButton("SocialBtn", socialRow, "Pref.Social", [h = pf::Handle<UIPrefBtnTwitter>(social)] {
            if (UIPrefBtnTwitter* t = h.Get()) t->OpenTwitter();
        });
    Stretch(socialBtn->rectTransform());
    socialRow->SetActive(true);

    pf::GameObject* ver = rows.Next("Version", 70.f);
    pf::GameObject* verKey = Stretched("Key", ver, {st::PAD, 0.f}, {-st::PAD, 0.f});
    Label(verKey, "Label", "Pref.Version", st::SMALL, st::TEXT_DIM, LEFT);
    pf::Text* verText = Label(verKey, "Value", "", st::SMALL, st::TEXT_DIM, RIGHT);
    verText->gameObject()->AddComponent<UISetTextVersion>();

    list->SetActive(true);  // rows without a value to show hide themselves here
    // Has to follow the activation, because only then is it known which rows have hidden
    // themselves; stacked earlier, they would leave gaps until the next showing.
    StackShownRows(rows, page.content);
    return s;
}
