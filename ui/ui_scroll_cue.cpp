/*
 * Fades a cue in or out at each end of a scroll view, depending on how far the content reaches
 * past that edge. Showing registers Step with the late update, and hiding or destroying removes
 * it. Each step measures the overhang afresh and moves both alphas towards shown or hidden, so
 * scrolling, resizing and new content need no notification. AddScrollCues builds the two cue
 * objects and hands them to the component.
 */
#include "ui/ui_scroll_cue.h"

#include "contents/h_scroll_rect.h"
#include "core/quib_extensions.h"
#include "core/update_m.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/scene/time.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_gradient.h"
#include "ui/menu_widgets.h"

#include <algorithm>

namespace {

constexpr float CUE_H = 130.f;  // UI units: the fade's reach into the view
constexpr float CHEVRON = 56.f;
constexpr float CHEVRON_INSET = 10.f;
const pf::Rgba CHEVRON_COLOR{1.f, 1.f, 1.f, 0.75f};

// Moves linearly and clamps at the target, so it cannot overshoot: from 0.95 a step of 0.1 ends at
// 1. Once there, the max branch keeps returning the target.
void MoveAlpha(const pf::Handle<pf::CanvasGroup>& cg, bool show, float step) {
    pf::CanvasGroup* g = cg.Get();
    if (!g) return;
    const float target = show ? 1.f : 0.f;
    const float a = g->alpha();
    g->SetAlpha(a < target ? std::min(target, a + step) : std::max(target, a - step));
}

}  // namespace

// Returns the start overhang in x and the end overhang in y, whichever axis scrolls. Both rects
// are in the view's local space; a view from -300 to 300 with content from -900 to 300 gives {0,
// 600}, so just the end cue shows.
pf::Vec2 UIScrollCue::beyond() const {
    const HScrollRect* s = m_Scroll.Get();
    const pf::RectTransform* vp = s ? s->gameObject()->rectTransform() : nullptr;
    const pf::RectTransform* c = s ? s->m_Content.Get() : nullptr;
    if (!vp || !c) return {0.f, 0.f};
    const pf::Rect v = vp->rect();
    const pf::Rect cs = QuibExtensions::GetRectOnOtherLocal(c, vp);
    // Local y grows upwards, so the start of a vertical list is yMax, while a horizontal one
    // starts at xMin.
    if (s->m_Axis == HScrollRect::AxisType::Y_Vertical)  // a list reads from the top
        return {cs.yMax() - v.yMax(), v.yMin() - cs.yMin()};
    return {v.xMin() - cs.xMin(), cs.xMax() - v.xMax()};
}

bool UIScrollCue::moreBeforeStart() const {
    return beyond().x > MIN_BEYOND;
}

bool UIScrollCue::moreAfterEnd() const {
    return beyond().y > MIN_BEYOND;
}

void UIScrollCue::Step() {
    const pf::Vec2 b = beyond();
    // A step of 1 spans the whole alpha range, which makes the first update immediate. Afterwards
    // a 0.015 s frame moves 0.015 / 0.15 = 0.1, about ten frames for a full fade.
    const float step = _first ? 1.f : pf::Time::unscaledDeltaTime() / FADE_TIME;
    _first = false;
    MoveAlpha(m_StartCue, b.x > MIN_BEYOND, step);
    MoveAlpha(m_EndCue, b.y > MIN_BEYOND, step);
}

void UIScrollCue::OnShowed() {
    _first = true;
    UpdateM::AddLateUpdate(HCallback<>(this, &UIScrollCue::Step));
}

void UIScrollCue::OnHided() {
    UpdateM::RemLateUpdate(HCallback<>(this, &UIScrollCue::Step));
}

// Covers a view destroyed while still shown, whose callback must not outlive it.
void UIScrollCue::OnDestroy() {
    UpdateM::RemLateUpdate(HCallback<>(this, &UIScrollCue::Step));
}

namespace {

pf::CanvasGroup* BuildCue(const char* name, pf::GameObject* view, bool top, pf::Rgba fade) {
    pf::GameObject* cue = pf::GameObject::CreateUI(name, view);
    pf::RectTransform* rt = cue->rectTransform();
    // Both anchors and the pivot sit on the same edge, so the cue spans the view's width and its
    // CUE_H height reaches inwards.
    rt->SetAnchorMin({0.f, top ? 1.f : 0.f});
    rt->SetAnchorMax({1.f, top ? 1.f : 0.f});
    rt->SetPivot({0.5f, top ? 1.f : 0.f});
    rt->SetSizeDelta({0.f, CUE_H});
    rt->SetAnchoredPosition({0.f, 0.f});
    auto* cg = cue->AddComponent<pf::CanvasGroup>();
    cg->SetAlpha(0.f);
    auto* g = cue->AddComponent<pf::UIGradient>();
    // Keeps the fade's own RGB at zero alpha, so the blend changes opacity without shifting in
    // hue.
    const pf::Rgba clear{fade.r, fade.g, fade.b, 0.f};
    if (top)
        g->SetColors(clear, fade);
    else
        g->SetColors(fade, clear);
    pf::GameObject* at =
        menu_build::Anchored("ChevronAt", cue, {0.5f, top ? 1.f : 0.f},
                             {0.f, top ? -CHEVRON_INSET : CHEVRON_INSET}, {CHEVRON, CHEVRON});
    menu_build::Icon(at, top ? MenuIcon::Up : MenuIcon::Down, CHEVRON, CHEVRON_COLOR);
    return cg;
}

}  // namespace

// The view must not be null, and each call adds another component and pair of cues, so call it
// once per view.
UIScrollCue* AddScrollCues(HScrollRect* view, pf::Rgba fade) {
    pf::GameObject* go = view->gameObject();
    auto* cue = go->AddComponent<UIScrollCue>();
    cue->m_Scroll = view;
    cue->m_StartCue = BuildCue("CueStart", go, true, fade);
    cue->m_EndCue = BuildCue("CueEnd", go, false, fade);
    return cue;
}
