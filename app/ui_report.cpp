/*
 * Walks through every language and, within each, through the pages and dialogs of kSteps, measures
 * what is on show, writes the result as one JSON file and quits. The work is spread over frames:
 * an update shows a step, the next few only wait, and a later one collects it, hides it and shows
 * the following step. Labels are gathered in each language, touch targets in the first one alone.
 * The reporter is a component on the UI's canvas, so the engine's updates drive it.
 */
#include "app/ui_report.h"

#include "contents/h_scroll_rect.h"
#include "contents/ui_cont_ctrler.h"
#include "data/localize_m.h"
#include "platform/device/screen.h"
#include "platform/scene/application.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/storage/file_io.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "ui/dialog_m.h"
#include "ui/main_ui_scene.h"
#include "ui/ui_button_actions.h"
#include "ui/ui_cell_slider.h"
#include "ui/ui_swap_contents.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// The pages and dialogs shown in turn: the four pages of the switcher, then the four dialogs.
constexpr std::array<std::string_view, 8> kSteps{"main", "looks", "settings",  "debug",
                                                 "Exit", "NoNet", "PlzUpdate", "Review"};
constexpr int kSettleFrames = 3;  // show hooks, texts and layouts take effect within them

// Builds the path from the root down, as in "Root/Child/Label"; Collect relies on the root's name
// coming first to recognise dialogs.
std::string PathOf(pf::Transform* t) {
    std::string path = t->gameObject()->name();
    for (pf::Transform* p = t->parent(); p; p = p->parent()) path = p->gameObject()->name() + "/" + path;
    return path;
}

// An active object whose canvas groups have faded it out counts as hidden.
bool Shown(pf::GameObject* go) {
    return go->activeInHierarchy() && pf::GroupAlphaOf(go->transform()) > 0.01f;
}

// The object's rectangle on screen, in pixels.
pf::Vec2 ScreenSize(pf::RectTransform* rt) {
    pf::Vec3 c[4];
    rt->GetWorldCorners(c);
    // Corners 0 and 2 are diagonal opposites, so their difference is width and height as long as
    // the rectangle is not rotated.
    return {c[2].x - c[0].x, c[2].y - c[0].y};
}

bool IsTarget(pf::GameObject* go) {
    if (go->GetComponent<UIButtonOnClickAction>() || go->GetComponent<UICellToggle>() ||
        go->GetComponent<UICellSlider>())
        return true;
    // The dialogs are drawn by the platform's stand-in; their buttons carry these names.
    return go->name() == "PositiveBtn" || go->name() == "NegativeBtn";
}

class UIReporter : public pf::Component {
public:
    std::string m_Path;
    pf::Handle<UISwapContents> m_Pages;

protected:
    void Update() override {
        if (_done) return;
        // A step shown in update 10 is collected in update 14: updates 11 to 13 only count the
        // wait down from 3 to 0.
        if (_wait > 0) {
            --_wait;
            return;
        }
        if (_shown) {
            Collect();
            Hide();
            // Steps are the inner loop: after the last dialog the walk starts again at "main" in
            // the next language, so two languages make 16 rounds. Past the last language it must
            // return here, because Show would index beyond the end of _langs.
            if (++_step == kSteps.size()) {
                _step = 0;
                if (++_lang == _langs.size()) return Finish();
            }
        }
        Show();
        _wait = kSettleFrames;
    }

private:
    void Show() {
        LocalizeM* lm = LocalizeM::ST();
        // The list is read once, at the first Show. If there is no LocalizeM or its list is empty,
        // one pass labelled "English" is made.
        if (_langs.empty() && lm) _langs = lm->Langs();
        if (_langs.empty()) _langs = {"English"};
        if (lm && lm->Lang() != _langs[_lang]) lm->setLang(_langs[_lang]);
        const std::string_view step = kSteps[_step];
        if (_step < 4) {
            // The step number is used as the page number, so the first four entries of kSteps must
            // keep the switcher's order, and the 4 tested here, in Hide and in Collect must match
            // their count.
            if (UISwapContents* sw = m_Pages.Get()) sw->SetContent(static_cast<int>(_step), false);
        } else if (DialogM* dm = DialogM::ST()) {
            const std::string key(step);
            if (step == "NoNet")
                dm->Show1Btn(key, DialogM::Hap::None);
            else if (step == "PlzUpdate")
                dm->Show2BtnFmt(key, DialogM::Hap::None, {}, {"2.10.3"});
            else
                dm->Show2Btn(key, DialogM::Hap::None);
        }
        _shown = true;
    }

    void Hide() {
        // Pages need no hiding, as the next SetContent replaces them. A dialog has to be closed
        // before the next step opens.
        if (_step >= 4)
            if (DialogM* dm = DialogM::ST()) dm->CloseAll();
        _shown = false;
    }

    void Collect() {
        const std::string page(kSteps[_step]);
        std::vector<pf::Text*> texts;
        pf::FindObjectsOfType(texts);
        for (pf::Text* t : texts) {
            pf::GameObject* go = t->gameObject();
            if (!t->enabled() || t->text().empty() || !Shown(go)) continue;
            // On a page, only what belongs to it (the button row fades under it, still drawn).
            const std::string path = PathOf(go->transform());
            // The last page stays active beneath a dialog, so only paths that begin with
            // "NativeDialog" are kept; rfind from position 0 is a prefix test.
            if (_step >= 4 && path.rfind("NativeDialog", 0) != 0) continue;
            const pf::Vec2 box = go->rectTransform()->rect().size();
            _labels.push_back({{"lang", _langs[_lang]},
                               {"page", page},
                               {"path", path},
                               {"text", t->text()},
                               {"w", box.x},
                               {"h", box.y},
                               {"size", t->fontSize()},
                               {"shown_size", t->shownFontSize()},
                               {"fits", t->fits()}});
        }
        // Target sizes are recorded in the first language only, so each target is listed once per
        // step and not again for every language.
        if (_lang != 0) return;
        // At 160 dpi one pixel is one dp, so 96 pixels at 320 dpi give 48 dp. A screen without a
        // known dpi is measured as if it had 160, though the report's "screen" entry holds the
        // value as read.
        const float dpi = pf::Screen::dpi() > 0 ? pf::Screen::dpi() : 160.f;
        std::vector<pf::RectTransform*> rects;
        pf::FindObjectsOfType(rects);
        for (pf::RectTransform* rt : rects) {
            pf::GameObject* go = rt->gameObject();
            if (!IsTarget(go) || !Shown(go)) continue;
            const std::string path = PathOf(rt);
            if (_step >= 4 && path.rfind("NativeDialog", 0) != 0) continue;
            const pf::Vec2 px = ScreenSize(rt);
            _targets.push_back(
                {{"page", page}, {"path", path}, {"w_dp", px.x * 160.f / dpi}, {"h_dp", px.y * 160.f / dpi}});
        }
    }

    void Finish() {
        // Should more updates come before the program ends, this flag keeps them from reaching
        // Show with _lang out of range.
        _done = true;
        nlohmann::ordered_json j;
        j["screen"] = {{"w", pf::Screen::width()}, {"h", pf::Screen::height()}, {"dpi", pf::Screen::dpi()}};
        j["labels"] = _labels;
        j["targets"] = _targets;
        // A failed write is reported on stderr, and the program still quits, so a scripted run
        // does not hang.
        if (!pf::WriteFileAtomic(m_Path, j.dump(1)))
            std::fprintf(stderr, "slosh: cannot write the UI report to %s\n", m_Path.c_str());
        pf::Application::Quit();
    }

    std::vector<std::string> _langs;
    size_t _lang = 0, _step = 0;
    int _wait = 5;  // the first frames: the loading screen hands over
    bool _shown = false, _done = false;
    nlohmann::ordered_json _labels = nlohmann::ordered_json::array();
    nlohmann::ordered_json _targets = nlohmann::ordered_json::array();
};

}  // namespace

void AddUiReporter(const MainUiScene& ui, std::string path) {
    auto* r = ui.canvas->AddComponent<UIReporter>();
    // Both fields can be set after attaching, because the initial _wait of 5 delays the first use
    // of m_Pages and m_Path is not read until Finish.
    r->m_Path = std::move(path);
    r->m_Pages = ui.pages;
}
