/*
 * Builds a full-screen help overlay from a fixed table of keys and opens or closes it by keyboard
 * or tap. BuildKeysHelp wires the component, its UIToggleShow and the click action on one root
 * object; afterwards Update and the click action both go through m_ToggleShow, which holds the
 * shown state.
 */
#include "ui/ui_keys_help.h"

#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_round_rect.h"
#include "ui/menu_widgets.h"
#include "ui/ui_button_actions.h"
#include "ui/ui_toggle_show.h"

#include <array>
#include <string>
#include <string_view>

namespace {

using namespace menu_build;
namespace st = menu_style;

struct KeyRow {
    const char* keys;  // as printed on a keyboard, the same in every language ("Help.*": a key)
    const char* what;  // localization key
};

// Table order is the order on screen. The 8 has to match the number of rows: with fewer entries
// the rest would hold null pointers, from which BuildKeysHelp would make a string_view.
constexpr std::array<KeyRow, 8> ROWS{{
    {"Help.Mouse", "Help.Stir"},
    {"\u2190\u2191\u2192\u2193 Home", "Help.Tilt"},
    {"R  T", "Help.Turn"},
    {"B", "Help.Buttons"},
    {"F12", "Help.Shot"},
    {"F9", "Help.Clip"},
    {"Esc", "Help.Back"},
    {"?  F1", "Help.Help"},
}};

constexpr float PANEL_W = 920.f, ROW_H = 70.f, TITLE_H = 110.f, KEY_W = 280.f;
constexpr int LEFT = static_cast<int>(pf::TextAnchor::MiddleLeft);
constexpr int CENTER = static_cast<int>(pf::TextAnchor::MiddleCenter);

}  // namespace

bool UIKeysHelp::IsShown() const {
    UIToggleShow* t = m_ToggleShow.Get();
    pf::CanvasGroup* cg = t ? t->cg() : nullptr;
    // During a fade the panel counts as shown from half opacity up.
    return cg && cg->alpha() >= 0.5f;
}

void UIKeysHelp::Toggle() {
    if (UIToggleShow* t = m_ToggleShow.Get()) t->ToggleShow(true);
}

void UIKeysHelp::Hide() {
    if (UIToggleShow* t = m_ToggleShow.Get()) t->Hide(true);
}

void UIKeysHelp::Update() {
    // One test for both keys, so pressing them in the same frame toggles once and not twice.
    if (pf::Input::GetKeyDown(pf::Key::Question) || pf::Input::GetKeyDown(pf::Key::F1)) Toggle();
}

UIKeysHelp* BuildKeysHelp(pf::GameObject* canvas) {
    pf::GameObject* root = Stretched("KeysHelp", canvas);
    // Kept inactive until the end of the build, so the components first become active with their
    // fields set.
    root->SetActive(false);
    // The whole screen catches the tap that closes the panel.
    root->AddComponent<pf::EmptyGraphic>();
    auto* help = root->AddComponent<UIKeysHelp>();
    auto* toggle = root->AddComponent<UIToggleShow>();
    toggle->m_Target = root->rectTransform();
    toggle->m_DefaultVal = DefaultTyp::Hide;
    help->m_ToggleShow = toggle;
    root->AddComponent<UIButtonOnClickAction>()->OnClickActions.Add([h = pf::Handle<UIKeysHelp>(help)] {
        if (UIKeysHelp* k = h.Get()) k->Hide();
    });

    // With eight rows this is 110 + 560 = 670 plus the padding. Row 0 starts at 110 and row 7 at
    // 600, ending at 670, which leaves the padding free below it.
    const float panelH = TITLE_H + ROW_H * float(ROWS.size()) + st::PAD;
    pf::GameObject* panel = Anchored("Panel", root, {0.5f, 0.5f}, {0.f, 0.f}, {PANEL_W, panelH});
    RoundFill(panel, {st::PANEL.r, st::PANEL.g, st::PANEL.b, 0.92f}, st::RADIUS, 2.f, st::PANEL_EDGE)
        ->SetRaycastTarget(false);
    pf::GameObject* title = TopRow("Title", panel, 0.f, TITLE_H, st::PAD);
    Label(title, "Label", "Help.Title", st::TITLE, st::TEXT, CENTER);
    for (size_t i = 0; i < ROWS.size(); ++i) {
        pf::GameObject* row = TopRow("Row", panel, TITLE_H + ROW_H * float(i), ROW_H, st::PAD);
        pf::GameObject* keys = Stretched("Keys", row);
        // With the right anchor on the left edge, KEY_W becomes the column's right end, 280 from
        // that edge, where the description column starts.
        keys->rectTransform()->SetAnchorMax({0.f, 1.f});
        keys->rectTransform()->SetOffsetMax({KEY_W, 0.f});
        const std::string_view k = ROWS[i].keys;
        // Searching back from position 0 tests the prefix only: "Help.Mouse" is passed as a
        // localization key, "F12" as literal text with an empty key.
        if (k.rfind("Help.", 0) == 0)
            Label(keys, "Label", std::string(k), st::BODY, st::ACCENT, LEFT);
        else
            Label(keys, "Label", "", st::BODY, st::ACCENT, LEFT, std::string(k));
        pf::GameObject* what = Stretched("What", row, {KEY_W, 0.f}, {0.f, 0.f});
        Label(what, "Label", ROWS[i].what, st::BODY, st::TEXT, LEFT);
    }
    root->SetActive(true);
    return help;
}
