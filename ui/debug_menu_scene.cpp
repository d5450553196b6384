/*
 * Fills the developer page with two readout rows and four switches over the stored preferences. A
 * switch row carries just an id, which one lookup turns into the matching flag for both reading
 * and writing. Hiding the on-screen buttons and disabling the safe area also act on the running
 * scene at once. The readout component counts frames while the page shows and rewrites its two
 * texts about twice a second.
 */
#include "ui/debug_menu_scene.h"

#include "core/useful.h"
#include "data/app_data.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "screen/ui_scrn_safe_area.h"
#include "ui/menu_pages.h"
#include "ui/menu_widgets.h"
#include "ui/settings_menu_scene.h"
#include "ui/ui_cell_slider.h"
#include "ui/ui_child_h.h"
#include "ui/ui_pref_btns.h"

#include <fmt/format.h>

#include <vector>

namespace {

// An unknown id gives null, which callers must check: reading it then yields false and writing
// does nothing.
bool* Field(AppData& d, int32_t id) {
    switch (id) {
        case DebugPrefToggles::SHOW_FPS:
            return &d.DebugShowFPS;
        case DebugPrefToggles::DISABLE_SAFE_AREA:
            return &d.DebugDisableSafeArea;
        case DebugPrefToggles::HIDE_SC_BTNS:
            return &d.DebugHideScBtns;
        case DebugPrefToggles::DISABLE_TEST_ADS:
            return &d.DebugDisableTestAds;
        default:
            return nullptr;
    }
}

// The frame rate over the last half second and the draw-quality state, while the page shows.
class UIDebugReadout : public UIChildH {
public:
    pf::Handle<pf::Text> m_Fps;
    pf::Handle<pf::Text> m_Quality;

protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override {
        // Count and start time are reset together, so time spent hidden never enters the average.
        _frames = 0;
        _since = pf::Time::realtimeSinceStartup();
        _shown = true;
    }
    void OnHided() override { _shown = false; }
    void Update() override {
        if (!_shown) return;
        ++_frames;
        const float now = pf::Time::realtimeSinceStartup();
        // Waits for at least half a second, then divides by the time really passed: 31 frames in
        // 0.52 s read as 59.6.
        if (now - _since < 0.5f) return;
        const float fps = static_cast<float>(_frames) / (now - _since);
        _frames = 0;
        _since = now;
        if (pf::Text* t = m_Fps.Get()) t->SetText(fmt::format("{:.1f}", fps));
        if (pf::Text* t = m_Quality.Get()) {
            const AppData& d = MenuPrefs();
            // The mode indexes a table of names, so a stored value outside 0 to 3 is shown as mode
            // 0.
            const int mode = d.DrawQMode >= 0 && d.DrawQMode < 4 ? d.DrawQMode : 0;
            t->SetText(fmt::format("{} {}", UIPrefBtnQuality::MODE_NAMES[mode], d.DrawQAuto));
        }
    }

private:
    int _frames = 0;
    float _since = 0.f;
    bool _shown = false;
};

}  // namespace

bool DebugPrefToggles::GetToggleVal(int32_t id) {
    bool* f = Field(MenuPrefs(), id);
    return f && *f;
}

void DebugPrefToggles::SetToggleVal(int32_t id, bool value) {
    bool* f = Field(MenuPrefs(), id);
    if (!f) return;
    *f = value;
    // The flag is stored before these effects run, as CheckSafeArea gets no argument that would
    // tell it the new state.
    if (id == HIDE_SC_BTNS) ApplyHideScBtns(pf::GameObject::Find(SC_BTNS_ROW), value);
    if (id == DISABLE_SAFE_AREA) {
        std::vector<UIScrnSafeArea*> areas;
        pf::FindObjectsOfType(areas);
        for (UIScrnSafeArea* a : areas) a->CheckSafeArea();
    }
}

void DebugPrefToggles::ApplyHideScBtns(pf::GameObject* row, bool hide) {
    if (!row) return;
    pf::CanvasGroup* cg = Useful::GetCanvasGroup(row);
    // Both settings change together, since a row at alpha 0 could otherwise still block touches.
    cg->SetAlpha(hide ? 0.f : 1.f);
    cg->SetBlocksRaycasts(!hide);
}

void BuildDebugMenu(const MenuPage& page) {
    pf::GameObject* list = menu_build::Stretched("DebugList", page.content);
    list->SetActive(false);
    auto* prefs = list->AddComponent<DebugPrefToggles>();
    MenuRows rows{list};
    auto* readout = list->AddComponent<UIDebugReadout>();
    readout->m_Fps = InfoRow(rows, "Fps", "Debug.FPS");
    readout->m_Quality = InfoRow(rows, "Quality", "Debug.Quality");
    const char* keys[4] = {"Debug.ShowFPS", "Debug.DisableSafeArea", "Debug.HideScBtns",
                           "Debug.DisableTestAds"};
    const char* names[4] = {"ShowFPS", "DisableSafeArea", "HideScBtns", "DisableTestAds"};
    // The index doubles as the toggle id, so both arrays must keep the order of
    // DebugPrefToggles::Id.
    for (int i = 0; i < 4; ++i) ToggleRow(rows, names[i], keys[i], prefs)->m_ValID = i;
    list->SetActive(true);
    StackShownRows(rows, page.content);
}
