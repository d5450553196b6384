#include "ui/main_ui_scene.h"

#include "contents/content_m.h"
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
#include "screen/sc_size_m.h"
#include "ui/canvas_group_h.h"
#include "ui/localize_text.h"
#include "ui/ui_button_actions.h"
#include "ui/ui_button_figure.h"
#include "ui/ui_toggle_show.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr float BTN_W = 230.f, BTN_H = 110.f, BTN_GAP = 30.f, BTN_BOTTOM = 70.f, FONT = 40.f;
const pf::Rgba BTN_COLOR{0.08f, 0.08f, 0.12f, 0.55f};
const pf::Rgba LABEL_COLOR{1.f, 1.f, 1.f, 0.95f};
const pf::Rgba AUTO_ON_COLOR{0.f, 148.f / 255.f, 1.f, 0.95f};

void Stretch(pf::RectTransform* rt) {
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition({0, 0});
    rt->SetSizeDelta({0, 0});
}

pf::GameObject* StretchedUI(const char* name, pf::GameObject* parent) {
    pf::GameObject* go = pf::GameObject::CreateUI(name, parent);
    Stretch(go->rectTransform());
    return go;
}

void NextLook() {
    ContentM* cm = ContentM::ST();
    if (!cm) return;
    const std::vector<ContSetting*>& list = cm->ContList();
    if (list.empty()) return;
    auto it = std::find(list.begin(), list.end(), cm->Selected());
    const size_t next = it == list.end() ? 0 : (size_t(it - list.begin()) + 1) % list.size();
    list[next]->Selected();
}

bool ToggleAutoTap() {
    AutoTapCtrler* at = pf::FindObjectOfType<AutoTapCtrler>();
    const bool on = !(at ? at->GetSliderVal(0) > 0.f : AutoTapCtrler::s_fallbackFrequency > 0.f);
    if (at)
        at->SetSliderVal(0, on ? AUTO_TAP_ON : 0.f);
    else
        AutoTapCtrler::s_fallbackFrequency = on ? AUTO_TAP_ON : 0.f;
    return on;
}

bool AutoTapIsOn() {
    AutoTapCtrler* at = pf::FindObjectOfType<AutoTapCtrler>();
    return at ? at->GetSliderVal(0) > 0.f : AutoTapCtrler::s_fallbackFrequency > 0.f;
}

// One button: a dark plate with a label (the text of `labelKey`, `label` until the table has one),
// a press pop, and `action` on release inside.
pf::GameObject* Button(const char* name, const char* labelKey, const char* label, int index,
                       pf::GameObject* row, std::function<void()> action, pf::Text** outLabel = nullptr) {
    pf::GameObject* go = pf::GameObject::CreateUI(name, row);
    pf::RectTransform* rt = go->rectTransform();
    rt->SetAnchorMin({0.5f, 0.f});
    rt->SetAnchorMax({0.5f, 0.f});
    rt->SetPivot({0.5f, 0.f});
    rt->SetSizeDelta({BTN_W, BTN_H});
    rt->SetAnchoredPosition({(static_cast<float>(index) - 1.f) * (BTN_W + BTN_GAP), BTN_BOTTOM});
    auto* plate = go->AddComponent<pf::UIImage>();
    plate->SetColor(BTN_COLOR);

    pf::GameObject* textGo = StretchedUI("Label", go);
    auto* text = textGo->AddComponent<pf::Text>();
    text->SetText(label);
    text->SetFontSize(FONT);
    text->SetAlignment(pf::TextAnchor::MiddleCenter);
    text->SetColor(LABEL_COLOR);
    text->SetRaycastTarget(false);
    textGo->AddComponent<LocalizeText>()->m_LocalizationKey = labelKey;
    if (outLabel) *outLabel = text;

    auto* look = go->AddComponent<UIButtonChangeImageSizeAndColor>();
    look->m_GraphicList.emplace_back(plate);
    look->size = 1.08f;
    look->tintColor = {0.62f, 0.62f, 0.62f, 0.7f};  // a little lighter and more opaque
    go->AddComponent<UIButtonOnClickAction>()->OnClickActions.Add(std::move(action));
    return go;
}

}  // namespace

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
    scaler->referenceResolution = {ScSizeM::CanvRefRes, ScSizeM::CanvRefRes};

    pf::GameObject* areaGo = StretchedUI("TouchArea", s.canvas);
    areaGo->AddComponent<pf::EmptyGraphic>();
    s.touchArea = areaGo->AddComponent<UIWholeTouchArea>();

    pf::GameObject* menuRoot = StretchedUI("MenuRoot", s.canvas);
    menuRoot->AddComponent<CanvasGrpHRoot>();

    s.buttons = StretchedUI("ScBtns", menuRoot);
    s.buttons->AddComponent<CanvasGroupH>();
    pf::GameObject* fade = StretchedUI("Fade", s.buttons);
    pf::GameObject* fadeWhileTch = StretchedUI("FadeWhileTch", fade);

    auto* idleToggle = s.buttons->AddComponent<UIToggleShow>();
    idleToggle->m_Target = fade->rectTransform();
    idleToggle->m_DefaultVal = DefaultTyp::Show;
    s.buttons->AddComponent<UIHideScBtnsAtIdle>()->m_ToggleShow = idleToggle;
    auto* tchToggle = s.buttons->AddComponent<UIToggleShow>();
    tchToggle->m_Target = fadeWhileTch->rectTransform();
    tchToggle->m_DefaultVal = DefaultTyp::Show;
    tchToggle->m_DelayShow = 0.3f;  // come back a moment after the finger lifts
    s.buttons->AddComponent<UIHideScBtnsWhileTch>()->m_ToggleShow = tchToggle;

    s.nextButton =
        Button("NextBtn", "Main.Next", "Next", 0, fadeWhileTch, hooks.nextLook ? hooks.nextLook : &NextLook);
    s.resetButton = Button(
        "ResetBtn", "Main.Reset", "Reset", 1, fadeWhileTch,
        hooks.resetFluid ? hooks.resetFluid : [] { PtclGenerator::GeneratePtcl(); });
    // The auto-tap label shows the state: highlighted while the tapper runs.
    std::function<bool()> toggle = hooks.toggleAutoTap ? hooks.toggleAutoTap : &ToggleAutoTap;
    auto label = std::make_shared<pf::Handle<pf::Text>>();
    pf::Text* autoLabel = nullptr;
    s.autoTapButton = Button(
        "AutoTapBtn", "Main.Auto", "Auto", 2, fadeWhileTch,
        [toggle, label] {
            const bool on = toggle();
            if (pf::Text* t = label->Get()) t->SetColor(on ? AUTO_ON_COLOR : LABEL_COLOR);
        },
        &autoLabel);
    *label = autoLabel;
    if (!hooks.toggleAutoTap && AutoTapIsOn()) autoLabel->SetColor(AUTO_ON_COLOR);
    s.autoTapLabel = autoLabel;

    s.canvas->SetActive(true);
    return s;
}
