/*
 * Hides an element through its alpha while it lies outside the viewport. Showing the element
 * subscribes Cull to the scroll and size events and hiding it unsubscribes, so the alpha is not
 * updated in between.
 */
#include "contents/h_scroll_culling_elements.h"

#include "contents/h_scroll_rect.h"
#include "core/extensions.h"
#include "core/useful.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "screen/sc_size_m.h"

void HScrollCullingElements::OnEnableUI() {
    if (!m_RectViewport.Get()) {
        if (auto* canvas = gameObject()->GetComponentInParent<pf::Canvas>())
            m_RectViewport = canvas->gameObject()->rectTransform();
    }
    // The flag makes the parent search run once, even when it finds no scroll view.
    if (!_scrollSearched) {
        _scrollSearched = true;
        _scroll = gameObject()->GetComponentInParent<HScrollRect>(true);
    }
}

void HScrollCullingElements::OnShowed() {
    if (HScrollRect* s = _scroll.Get()) s->AddEvtScrolled(HCallback<>(this, &HScrollCullingElements::Cull));
    ScSizeM::AddEventSizeChanged2(HCallback<>(this, &HScrollCullingElements::Cull));
    // The element may have moved while it was not listening, so the alpha is corrected at once.
    Cull();
}

void HScrollCullingElements::OnHided() {
    if (HScrollRect* s = _scroll.Get()) s->RemEvtScrolled(HCallback<>(this, &HScrollCullingElements::Cull));
    ScSizeM::RemEventSizeChanged2(HCallback<>(this, &HScrollCullingElements::Cull));
}

void HScrollCullingElements::Cull() {
    const pf::RectTransform* vp = m_RectViewport.Get();
    if (!vp) return;
    if (!_cg.Get()) _cg = Useful::GetCanvasGroup(gameObject());
    pf::CanvasGroup* cg = _cg.Get();
    if (!cg) return;
    const float a = Extensions::isRectOverlaps(gameObject()->rectTransform(), vp) ? 1.f : 0.f;
    // Exact comparison is enough for 0 and 1, and skips the write while visibility is unchanged.
    if (cg->alpha() != a) cg->SetAlpha(a);
}
