/*
 * Builds the whole on-screen interface from code and wires its buttons to the fluid, the looks and
 * the menus. The button row is built before the page switcher that its buttons act on, so both
 * builders share one heap-held handle that stays empty until the menus are built and is read again
 * at every press. The order of steps matters: the settings page looks up components that earlier
 * steps put on the button node and on the canvas. The auto-tap button shares a small record of its
 * parts with its action, so that a press can repaint it.
 */
#include "ui/main_ui_scene.h"

#include "audio/sound_m.h"
#include "contents/content_m.h"
#include "data/app_data.h"
#include "fluid/auto_tap_ctrler.h"
#include "fluid/ptcl_generator.h"
#include "input/h_input_module.h"
#include "input/ui_hide_sc_btns.h"
#include "input/ui_whole_touch_area.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_round_rect.h"
#include "render/quality_m.h"
#include "screen/device_sleep_m.h"
#include "screen/lock_scrn_rot_m.h"
#include "screen/ptcl_flow_val.h"
#include "screen/sc_size_m.h"
#include "screen/ui_scrn_safe_area.h"
#include "ui/canvas_group_h.h"
#include "ui/content_menu_scene.h"
#include "ui/debug_menu_scene.h"
#include "ui/menu_pages.h"
#include "ui/menu_widgets.h"
#include "ui/settings_menu_scene.h"
#include "ui/ui_button_actions.h"
#include "ui/ui_button_figure.h"
#include "ui/ui_keys_help.h"
#include "ui/ui_pre_draw.h"
#include "ui/ui_pref_btns.h"
#include "ui/ui_swap_contents.h"
#include "ui/ui_toggle_show.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace menu_build;
namespace st = menu_style;

// A pitch of 184 with a width of 176 leaves 8 units between neighbours, and five buttons span 4 *
// 184 + 176 = 912 canvas units. A button wider than the pitch would overlap its neighbour's touch
// area.
constexpr float BTN_PITCH = 184.f, BTN_W = 176.f, BTN_H = 190.f, PLATE = 124.f, BTN_BOTTOM = 40.f;
constexpr float LABEL_H = 50.f, FONT = 29.f;
const pf::Rgba LABEL_COLOR{1.f, 1.f, 1.f, 0.96f};

// Selects the look after the current one, wrapping at the end: with three looks and index 2
// selected, (2 + 1) % 3 gives 0. A selection that is not in the list also leads to index 0, which
// is why an empty list has to return first.
void NextLook() {
    ContentM* cm = ContentM::ST();
    if (!cm) return;
    const std::vector<ContSetting*>& list = cm->ContList();
    if (list.empty()) return;
    auto it = std::find(list.begin(), list.end(), cm->Selected());
    const size_t next = it == list.end() ? 0 : (size_t(it - list.begin()) + 1) % list.size();
    list[next]->Selected();
}

// Flips auto tap and returns the new state. Without a tapper in the scene the state lives in the
// static fallback frequency instead. Any value above 0 counts as on, so a frequency of 5 goes to 0
// and the next press brings AUTO_TAP_ON, not the 5.
bool ToggleAutoTap() {
    AutoTapCtrler* at = pf::FindObjectOfType<AutoTapCtrler>();
    const bool on = !(at ? at->GetSliderVal(0) > 0.f : AutoTapCtrler::s_fallbackFrequency > 0.f);
    if (at)
        at->SetSliderVal(0, on ? AUTO_TAP_ON : 0.f);
    else
        AutoTapCtrler::s_fallbackFrequency = on ? AUTO_TAP_ON : 0.f;
    return on;
}

// Applies the same test as ToggleAutoTap without changing anything. The two must agree: if the
// button started out looking off while the toggle read on, the first press would switch to off and
// the look would not change.
bool AutoTapIsOn() {
    AutoTapCtrler* at = pf::FindObjectOfType<AutoTapCtrler>();
    return at ? at->GetSliderVal(0) > 0.f : AutoTapCtrler::s_fallbackFrequency > 0.f;
}

// The "on" look of a switch button: an accent disc under the icon and an accent label.
struct OnLook {
    // Handles instead of raw pointers, because this record lives on inside the button's action;
    // Set skips a part whose handle yields null.
    pf::Handle<pf::UIRoundRect> fill;
    pf::Handle<pf::Text> label;
    void Set(bool on) const {
        if (pf::UIRoundRect* f = fill.Get()) f->SetAlpha(on ? 1.f : 0.f);
        if (pf::Text* t = label.Get()) t->SetColor(on ? pf::Rgba{0.55f, 0.80f, 1.f, 1.f} : LABEL_COLOR);
    }
};

// One round button of the row: a dark plate with a light rim (readable on light and dark looks),
// an icon, a label under it with a soft shadow, a press pop, and `action` on release inside.
pf::GameObject* RowButton(const char* name, const char* key, MenuIcon icon, int index, int count,
                          pf::GameObject* row, std::function<void()> action, OnLook* on = nullptr) {
    // Centres the row on its parent's middle: with five buttons, index 0 gives (0 - 2) * 184 =
    // -368, index 2 gives 0 and index 4 gives 368.
    const float x = (static_cast<float>(index) - 0.5f * static_cast<float>(count - 1)) * BTN_PITCH;
    pf::GameObject* go = Anchored(name, row, {0.5f, 0.f}, {x, BTN_BOTTOM}, {BTN_W, BTN_H});
    // With the pivot on the bottom edge, BTN_BOTTOM is the free space below the button, which then
    // covers 40 to 230 units above the row's bottom.
    go->rectTransform()->SetPivot({0.5f, 0.f});
    go->AddComponent<pf::EmptyGraphic>();  // the whole button catches touches, label included

    pf::GameObject* plateGo = Anchored("Plate", go, {0.5f, 1.f}, {0.f, 0.f}, {PLATE, PLATE});
    pf::UIRoundRect* plate = RoundFill(plateGo, st::PLATE, PLATE * 0.5f, 3.f, st::PLATE_EDGE);
    // The plate, the accent disc and the pill are decoration and take no touches; the empty
    // graphic on the button itself does that for the whole area.
    plate->SetRaycastTarget(false);
    if (on) {
        pf::GameObject* onGo = Stretched("OnFill", plateGo, {5.f, 5.f}, {-5.f, -5.f});
        pf::UIRoundRect* fill = RoundFill(onGo, st::ACCENT, PLATE * 0.5f);
        fill->SetRaycastTarget(false);
        // Starts transparent, so the button looks off until the caller calls Set on the record.
        fill->SetAlpha(0.f);
        on->fill = fill;
    }
    Icon(plateGo, icon, PLATE * 0.5f, st::TEXT);

    pf::GameObject* labelBox = Anchored("LabelBox", go, {0.5f, 0.f}, {0.f, 0.f}, {BTN_W + 20.f, LABEL_H});
    // A soft dark pill keeps the label readable on the lightest looks too.
    pf::GameObject* pill = Anchored("Pill", labelBox, {0.5f, 0.5f}, {0.f, 0.f}, {BTN_W - 8.f, LABEL_H - 8.f});
    RoundFill(pill, {0.f, 0.f, 0.f, 0.38f}, (LABEL_H - 8.f) * 0.5f)->SetRaycastTarget(false);
    // Equal offsets on both corners move the shadow 2 right and 3 down without changing its size,
    // so its text lines up with the label drawn over it.
    pf::GameObject* shadow = Stretched("Shadow", labelBox, {2.f, -3.f}, {2.f, -3.f});
    Label(shadow, "Text", key, FONT, {0.f, 0.f, 0.f, 0.55f}, static_cast<int>(pf::TextAnchor::MiddleCenter));
    pf::Text* label =
        Label(labelBox, "Label", key, FONT, LABEL_COLOR, static_cast<int>(pf::TextAnchor::MiddleCenter));
    if (on) on->label = label;

    auto* look = go->AddComponent<UIButtonChangeImageSizeAndColor>();
    look->m_GraphicList.emplace_back(plate);
    look->size = 1.06f;
    look->tintColor = {0.7f, 0.7f, 0.7f, 1.f};
    go->AddComponent<UIButtonOnClickAction>()->OnClickActions.Add(std::move(action));
    return go;
}

using PagesRef = std::shared_ptr<pf::Handle<UISwapContents>>;

// Makes a press action that shows page idx. It copies the shared pointer and reads the handle at
// press time, so it can be made before the switcher exists; while the handle yields null, a press
// does nothing.
std::function<void()> OpenPage(const PagesRef& pages, int idx) {
    return [pages, idx] {
        if (UISwapContents* sw = pages->Get()) sw->SetContent(idx, true);
    };
}

// Builds page 0. The two reasons to hide the buttons, idling and a touch on the fluid, each drive
// their own nested node, so that one toggle does not undo the other's fade and the buttons show
// when both allow it.
void BuildScBtns(MainUiScene& s, pf::GameObject* parent, const MainUiHooks& hooks, const PagesRef& pages) {
    s.buttons = Stretched("ScBtns", parent);
    s.buttons->AddComponent<CanvasGroupH>();
    pf::GameObject* fade = Stretched("Fade", s.buttons);
    pf::GameObject* fadeWhileTch = Stretched("FadeWhileTch", fade);
    // The row itself: the debug switch DebugHideScBtns hides it (for clean pictures of the fluid).
    pf::GameObject* row = Stretched(DebugPrefToggles::SC_BTNS_ROW, fadeWhileTch);
    DebugPrefToggles::ApplyHideScBtns(row, MenuPrefs().DebugHideScBtns);

    auto* idleToggle = s.buttons->AddComponent<UIToggleShow>();
    idleToggle->m_Target = fade->rectTransform();
    idleToggle->m_DefaultVal = DefaultTyp::Show;
    // With HideBtns on, the buttons that a touch brought back stay long enough to be reached.
    idleToggle->m_DelayHide = UIHideScBtnsAtIdle::LINGER_SECONDS;
    s.buttons->AddComponent<UIHideScBtnsAtIdle>()->m_ToggleShow = idleToggle;
    auto* tchToggle = s.buttons->AddComponent<UIToggleShow>();
    tchToggle->m_Target = fadeWhileTch->rectTransform();
    tchToggle->m_DefaultVal = DefaultTyp::Show;
    tchToggle->m_DelayShow = 0.3f;  // come back a moment after the finger lifts
    s.buttons->AddComponent<UIHideScBtnsWhileTch>()->m_ToggleShow = tchToggle;

    // The reference to pages is used during this function alone; the actions that OpenPage returns
    // hold their own copy of the shared pointer and may outlive it.
    const auto open = [&pages](int idx) { return OpenPage(pages, idx); };
    // Must match the number of RowButton calls below, whose indices run from 0 to N - 1; otherwise
    // the row sits off centre.
    constexpr int N = 5;
    s.looksButton = RowButton("LooksBtn", "Main.Looks", MenuIcon::Looks, 0, N, row, open(PAGE_LOOKS));
    s.nextButton = RowButton("NextBtn", "Main.Next", MenuIcon::Next, 1, N, row,
                             hooks.nextLook ? hooks.nextLook : &NextLook);
    s.resetButton = RowButton(
        "ResetBtn", "Main.Reset", MenuIcon::Refill, 2, N, row,
        hooks.resetFluid ? hooks.resetFluid : [] { PtclGenerator::GeneratePtcl(); });
    std::function<bool()> toggle = hooks.toggleAutoTap ? hooks.toggleAutoTap : &ToggleAutoTap;
    auto onLook = std::make_shared<OnLook>();
    // The action shares ownership of the record, which keeps it alive for later presses. RowButton
    // fills it through the raw pointer before returning, so Set and the label can be used right
    // after.
    s.autoTapButton = RowButton(
        "AutoTapBtn", "Main.Auto", MenuIcon::Auto, 3, N, row, [toggle, onLook] { onLook->Set(toggle()); },
        onLook.get());
    // A replaced toggle offers no way to ask for its state without flipping it, so the button then
    // starts as off.
    onLook->Set(!hooks.toggleAutoTap && AutoTapIsOn());
    s.autoTapLabel = onLook->label.Get();
    s.settingsButton =
        RowButton("SettingsBtn", "Main.Settings", MenuIcon::Settings, 4, N, row, open(PAGE_SETTINGS));
    if (MenuPrefs().DebugShowMenuBtn) {
        // Placed beside the row under the fading node, not inside the row, so that hiding the row
        // with DebugHideScBtns leaves the way into the debug page.
        pf::GameObject* at = Anchored("DebugAt", fadeWhileTch, {1.f, 1.f}, {-70.f, -70.f}, {96.f, 96.f});
        s.debugButton = CircleButton("DebugBtn", at, MenuIcon::Tools, 84.f, open(PAGE_DEBUG));
    }
}

// The pages after the buttons: looks, settings and (when asked for) the debug menu, under one
// switcher whose page 0 is the button row.
void BuildMenus(MainUiScene& s, pf::GameObject* safe, const PagesRef& pages, int startPage) {
    // From here on the page buttons built earlier work, because their actions read this same
    // shared handle.
    auto* swap = safe->AddComponent<UISwapContents>();
    *pages = swap;
    s.pages = swap;
    const std::function<void()> close = OpenPage(pages, PAGE_MAIN);

    // The panel is at most 1000 units wide, and the height limit of 100000 in effect lets it fill
    // the area. In an area 1600 wide, the panel gets an inset of (1600 - 1000) / 2 = 300 on both
    // sides.
    MenuPage looks = BuildMenuPage(safe, s.canvas, {"ContMenu", "Cont.Title", 1000.f, 100000.f, true}, close);
    s.contentPage = looks.page;
    s.contentMenu = BuildContentMenu(looks, swap);

    MenuPage prefs = BuildMenuPage(safe, s.canvas, {"Settings", "Pref.Title", 1000.f, 100000.f, true}, close);
    s.settingsPage = prefs.page;
    // The quality selector steps the draw-quality manager when there is one (only runs that draw
    // have it); otherwise it steps the stored mode itself.
    PrefBtnServices::qualityChangeMode = nullptr;
    // Both hooks are static, so they are cleared first; otherwise those set by an earlier build
    // would remain when there is no quality manager now.
    PrefBtnServices::qualityModeReset = nullptr;
    if (QualityM::ST()) {
        // Asks for the manager again at each call instead of keeping the pointer, so the hook does
        // nothing once the manager is gone.
        PrefBtnServices::qualityChangeMode = [](bool isUp) {
            if (QualityM* q = QualityM::ST()) q->PrefBtnChangeMode(isUp);
        };
        PrefBtnServices::qualityModeReset = [] {
            if (QualityM* q = QualityM::ST()) q->PrefBtnQualityModeReset();
        };
    }
    // These are looked up once, at build time, so objects that should appear here must exist
    // before the UI is built. The button node and the canvas must already carry their components.
    SettingsProviders providers;
    providers.sound = SoundM::ST();
    providers.autoTap = pf::FindObjectOfType<AutoTapCtrler>();
    providers.tilt = PtclFlowVal::ST();
    providers.haptic = prefs.page->AddComponent<UIPrefBtnHapticFeedback>();
    providers.hideBtns = s.buttons->GetComponent<UIHideScBtnsAtIdle>();
    providers.neverSleep = s.canvas->GetComponent<DeviceSleepM>();
    s.settings = BuildSettingsMenu(prefs, providers);

    MenuPage debug = BuildMenuPage(safe, s.canvas, {"Debug", "Debug.Title", 1000.f, 100000.f, false}, close);
    s.debugPage = debug.page;
    BuildDebugMenu(debug);

    // The order is the page number: it must follow MainUiPage, since the buttons pass those values
    // to SetContent. The debug page is listed even when its button is not made.
    swap->m_ContentsList = {s.buttons->GetComponent<CanvasGroupH>(), looks.page->GetComponent<CanvasGroupH>(),
                            prefs.page->GetComponent<CanvasGroupH>(),
                            debug.page->GetComponent<CanvasGroupH>()};
    swap->m_DefaultContentIdx = startPage;

    // The hidden pages draw once, nearly invisible, while the loading screen still covers them,
    // so opening one for the first time does not stall.
    safe->AddComponent<UIPreDraw>()->m_Targets = {looks.page->GetComponent<CanvasGroupH>(),
                                                  prefs.page->GetComponent<CanvasGroupH>(),
                                                  debug.page->GetComponent<CanvasGroupH>()};
}

}  // namespace

// Creates the event system, then the canvas from back to front: touch area, menus, key help. The
// result holds plain pointers into the scene.
MainUiScene BuildMainUiScene(const MainUiHooks& hooks) {
    MainUiScene s;

    s.eventSystem = pf::GameObject::Create("EventSystem");
    s.eventSystem->AddComponent<pf::EventSystem>();
    s.inputModule = s.eventSystem->AddComponent<HInputModule>();

    // Built inactive, so every creation step sees the fields set here; activated at the end.
    s.canvas = pf::GameObject::CreateUI("Canvas");
    s.canvas->SetActive(false);
    s.canvas->AddComponent<pf::Canvas>();
    auto* scaler = s.canvas->AddComponent<pf::CanvasScaler>();
    scaler->screenMatchMode = pf::ScreenMatchMode::Expand;
    // A square reference makes the shorter side decide the scale in both portrait and landscape.
    scaler->referenceResolution = {ScSizeM::CanvRefRes, ScSizeM::CanvRefRes};
    s.canvas->AddComponent<UICanvasScaleCtrler>()->CanvScaler = scaler;
    s.canvas->AddComponent<LockScrnRotStarter>();
    // Must be added before BuildMenus, which fetches it from the canvas for the settings page.
    s.canvas->AddComponent<DeviceSleepM>();

    pf::GameObject* areaGo = Stretched("TouchArea", s.canvas);
    areaGo->AddComponent<pf::EmptyGraphic>();
    s.touchArea = areaGo->AddComponent<UIWholeTouchArea>();

    pf::GameObject* menuRoot = Stretched("MenuRoot", s.canvas);
    menuRoot->AddComponent<CanvasGrpHRoot>();
    pf::GameObject* safe = Stretched("SafeArea", menuRoot);
    safe->AddComponent<UIScrnSafeArea>();

    // Created empty here and filled by BuildMenus, since the buttons have to come first as page 0.
    auto pages = std::make_shared<pf::Handle<UISwapContents>>();
    BuildScBtns(s, safe, hooks, pages);
    BuildMenus(s, safe, pages, hooks.startPage);
    s.keysHelp = BuildKeysHelp(s.canvas);

    s.canvas->SetActive(true);
    return s;
}
