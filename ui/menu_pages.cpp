#include "ui/menu_pages.h"

#include "audio/ui_menu_sound_vol.h"
#include "contents/h_scroll_rect.h"
#include "core/android_backkey.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect_mask.h"
#include "platform/ui/ui_round_rect.h"
#include "render/ui_menu_bg_ctrlers.h"
#include "screen/lock_scrn_rot_m.h"
#include "screen/sc_size_m.h"
#include "screen/ui_scrn_safe_area.h"
#include "ui/canvas_group_h.h"
#include "ui/menu_widgets.h"
#include "ui/ui_button_actions.h"
#include "ui/ui_quality_chk_canceler.h"
#include "ui/ui_scroll_cue.h"

#include <algorithm>

namespace {

using namespace menu_build;
namespace st = menu_style;

constexpr float HEADER_H = 150.f;
constexpr float CLOSE_D = 100.f;

// While the page shows, the back key closes it.
class UIMenuBackKey : public UIChildH {
public:
    std::function<void()> m_Close;
    void Run() {
        if (m_Close) m_Close();
    }

protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override { AndroidBackkey::setCallback(HCallback<>(this, &UIMenuBackKey::Run)); }
    void OnHided() override { AndroidBackkey::RemCallback(HCallback<>(this, &UIMenuBackKey::Run)); }
};

// Keeps the panel centred in its area, as wide and tall as the area up to the page's limits;
// again after every size change while shown.
class UIMenuPanelFit : public UIChildH {
public:
    float m_MaxWidth = 1000.f;
    float m_MaxHeight = 100000.f;
    void Fit() {
        pf::RectTransform* rt = gameObject()->rectTransform();
        const pf::Rect area = rt->parentRect();
        const float insetX = std::max(0.f, (area.width - m_MaxWidth) * 0.5f);
        const float insetY = std::max(0.f, (area.height - m_MaxHeight) * 0.5f);
        Stretch(rt, {insetX, insetY}, {-insetX, -insetY});
    }

protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override {
        ScSizeM::AddEventSizeChanged2(HCallback<>(this, &UIMenuPanelFit::Fit));
        Fit();
    }
    void OnHided() override { ScSizeM::RemEventSizeChanged2(HCallback<>(this, &UIMenuPanelFit::Fit)); }
};

// A list shorter than its view would be centred by the view; a menu reads from the top, so the
// content is made at least as tall as the view (again after every size change while shown).
class UIScrollContentMinFill : public UIChildH {
public:
    float m_Needed = 0.f;
    void Fit() {
        pf::RectTransform* rt = gameObject()->rectTransform();
        const float view = rt->parentRect().height;
        rt->SetSizeDelta({0.f, std::max(m_Needed, view)});
    }

protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override {
        ScSizeM::AddEventSizeChanged2(HCallback<>(this, &UIScrollContentMinFill::Fit));
        Fit();
    }
    void OnHided() override {
        ScSizeM::RemEventSizeChanged2(HCallback<>(this, &UIScrollContentMinFill::Fit));
    }
};

}  // namespace

void SetContentHeight(pf::GameObject* content, float height) {
    auto* fill = content->GetComponent<UIScrollContentMinFill>();
    if (!fill) fill = content->AddComponent<UIScrollContentMinFill>();
    fill->m_Needed = height;
    fill->Fit();
}

MenuPage BuildMenuPage(pf::GameObject* parent, pf::GameObject* canvas, const MenuPageLayout& layout,
                       std::function<void()> close) {
    MenuPage m;
    m.page = Stretched(layout.name, parent);
    m.page->AddComponent<CanvasGroupH>();
    m.page->AddComponent<UINormalMapBlurCtrler>();
    m.page->AddComponent<UICtrlPostEffectBGDark>();
    // The fluid quietens behind a menu by 10 dB (the output scale maps 0.875 to -10 dB), so the
    // volumes can still be judged while they are being set.
    m.page->AddComponent<UIMenuSoundVol>()->m_MinVol = 0.875f;
    m.page->AddComponent<UIMenuBackKey>()->m_Close = close;
    m.page->AddComponent<UIQualityChkCanceler>();
    if (layout.allowRotation) m.page->AddComponent<UILockScrnRotCanceler>();

    // The backdrop covers the whole canvas even though the page sits inside the safe area.
    pf::GameObject* backdrop = pf::GameObject::CreateUI("Backdrop", m.page);
    RoundFill(backdrop, {0.f, 0.f, 0.f, 0.18f}, 0.f);
    backdrop->AddComponent<UIScrnSafeAreaCanceler>()->m_Canvas = canvas->rectTransform();
    backdrop->AddComponent<UIButtonOnClickAction>()->OnClickActions.Add(close);

    pf::GameObject* area = Stretched("Area", m.page);
    area->AddComponent<UIAreaAdjust>();

    m.panel = Stretched("Panel", area);
    auto* fit = m.panel->AddComponent<UIMenuPanelFit>();
    fit->m_MaxWidth = layout.maxWidth;
    fit->m_MaxHeight = layout.maxHeight;
    RoundFill(m.panel, st::PANEL, st::RADIUS, 2.f, st::PANEL_EDGE);

    pf::GameObject* header = TopRow("Header", m.panel, 0.f, HEADER_H);
    pf::GameObject* title = Stretched("Title", header, {st::PAD + 12.f, 0.f}, {-(CLOSE_D + st::PAD), 0.f});
    Label(title, "Text", layout.titleKey, st::TITLE, st::TEXT, static_cast<int>(pf::TextAnchor::MiddleLeft));
    pf::GameObject* closeAt =
        Anchored("CloseAt", header, {1.f, 0.5f}, {-st::PAD + 6.f, 0.f}, {CLOSE_D, CLOSE_D});
    CircleButton("CloseBtn", closeAt, MenuIcon::Close, CLOSE_D, close);
    pf::GameObject* rule = TopRow("Rule", m.panel, HEADER_H - 2.f, 2.f, st::PAD);
    RoundFill(rule, {1.f, 1.f, 1.f, 0.08f}, 0.f);

    pf::GameObject* viewGo = Stretched("View", m.panel, {12.f, 12.f}, {-12.f, -HEADER_H});
    viewGo->AddComponent<pf::EmptyGraphic>();
    viewGo->AddComponent<pf::UIRectMask>();
    m.view = viewGo->AddComponent<HScrollRect>();
    m.content = TopRow("Content", viewGo, 0.f, 0.f);
    m.view->m_Content = m.content->rectTransform();
    AddScrollCues(m.view, st::PANEL_FADE);
    return m;
}
