/*
 * Fits UI rectangles to the screen, its safe area or another rectangle by writing anchors, size,
 * position and scale. Components register with ScSizeM's events or UpdateM's frame callbacks when
 * shown and unregister when hidden, while the canvas scaler stays registered from Awake to
 * OnDestroy. Handles are resolved again on each run, and a null one ends that step with nothing
 * written.
 */
#include "screen/ui_scrn_safe_area.h"

#include "core/quib_extensions.h"
#include "core/update_m.h"
#include "ui/menu_prefs.h"
#include "platform/device/screen.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas_scaler.h"
#include "screen/sc_size_m.h"

#include <cmath>

pf::Rect LayoutSafeArea() {
    const float w = static_cast<float>(pf::Screen::width()), h = static_cast<float>(pf::Screen::height());
    const bool disabled = MenuPrefs().DebugDisableSafeArea;
    pf::Rect sa = pf::Screen::safeArea();
    if (disabled || sa.width <= 0.f || sa.height <= 0.f) sa = {0.f, 0.f, w, h};
    return sa;
}

// ---- UIScrnSafeArea ------------------------------------------------------------------------------

void UIScrnSafeArea::OnEnableUI() {
    _tra = gameObject()->rectTransform();
}

void UIScrnSafeArea::OnShowed() {
    ScSizeM::AddEventSizeChanged0(HCallback<>(this, &UIScrnSafeArea::CheckSafeArea));
}

void UIScrnSafeArea::OnHided() {
    ScSizeM::RemEventSizeChanged0(HCallback<>(this, &UIScrnSafeArea::CheckSafeArea));
}

void UIScrnSafeArea::CheckSafeArea() {
    const pf::Rect sa = LayoutSafeArea();
    if (sa == _lastSafeArea) return;
    pf::RectTransform* rt = _tra.Get();
    const float w = static_cast<float>(pf::Screen::width()), h = static_cast<float>(pf::Screen::height());
    if (!rt || w <= 0.f || h <= 0.f) return;
    // Pixels become fractions of the screen: on a 2000 px high screen, a safe area from y = 100
    // with height 1800 gives vertical anchors 0.05 and 0.95.
    rt->SetAnchorMin({sa.x / w, sa.y / h});
    rt->SetAnchorMax({(sa.x + sa.width) / w, (sa.y + sa.height) / h});
    // Stored after the anchors are written, so a call that left early for want of a transform or a
    // screen size is tried again.
    _lastSafeArea = sa;
}

// ---- UIAreaAdjust --------------------------------------------------------------------------------

void UIAreaAdjust::OnEnableUI() {
    _tra = gameObject()->rectTransform();
}

void UIAreaAdjust::OnShowed() {
    ScSizeM::AddEventSizeChanged0(HCallback<>(this, &UIAreaAdjust::Apply));
    // The event reports later changes; this call covers the size already in place.
    Apply();
}

void UIAreaAdjust::OnHided() {
    ScSizeM::RemEventSizeChanged0(HCallback<>(this, &UIAreaAdjust::Apply));
}

void UIAreaAdjust::Apply() {
    pf::RectTransform* rt = _tra.Get();
    const float W = static_cast<float>(pf::Screen::width()), H = static_cast<float>(pf::Screen::height());
    if (!rt || W <= 0.f || H <= 0.f) return;
    const pf::Rect sa = LayoutSafeArea();
    const float in = ScSizeM::UISpaceToScrnPx(marginNoInset()), out = ScSizeM::UISpaceToScrnPx(marginInset());
    // Each side is judged alone. With CanvRefRes 1000 and a short side of 500 px, 10 units become
    // 5 px and -5 units become -2.5 px.
    const float left = sa.x <= 0.f ? in : out;
    const float bottom = sa.y <= 0.f ? in : out;
    const float right = sa.x + sa.width >= W ? in : out;
    const float top = sa.y + sa.height >= H ? in : out;
    rt->SetAnchorMin({left / W, bottom / H});
    rt->SetAnchorMax({1.f - right / W, 1.f - top / H});
}

// ---- Size followers ------------------------------------------------------------------------------

void UIMimicRectSize::Awake() {
    pf::RectTransform* rt = gameObject()->rectTransform();
    _rt = rt;
    if (rt) {
        rt->SetPivot({0.5f, 0.5f});
        rt->SetAnchorMin({0.5f, 0.5f});
        rt->SetAnchorMax({0.5f, 0.5f});
        // The start must not be zero: follow multiplies the size delta, and zero would stay zero.
        rt->SetSizeDelta({1.f, 1.f});
    }
    _tar = m_Target;
}

void UIMimicRectSize::OnShowed() {
    ScSizeM::AddEventSizeChanged2(HCallback<>(this, &UIMimicRectSize::runSoon));
    mimicSize();
}

void UIMimicRectSize::OnHided() {
    ScSizeM::RemEventSizeChanged2(HCallback<>(this, &UIMimicRectSize::runSoon));
    // Hiding can come before the two follow-up frames are over, so tick is dropped here too.
    UpdateM::RemUpdate(HCallback<>(this, &UIMimicRectSize::tick));
    _runsLeft = 0;
}

void UIMimicRectSize::OnDestroy() {
    UpdateM::RemUpdate(HCallback<>(this, &UIMimicRectSize::tick));
}

// Now, on the next frame and on the one after.
void UIMimicRectSize::runSoon() {
    mimicSize();
    // Another size event during the follow-up sets the count back to 2.
    _runsLeft = 2;
    UpdateM::AddUpdate(HCallback<>(this, &UIMimicRectSize::tick));
}

void UIMimicRectSize::tick() {
    mimicSize();
    if (--_runsLeft <= 0) UpdateM::RemUpdate(HCallback<>(this, &UIMimicRectSize::tick));
}

void UIMimicRectSize::follow(pf::RectTransform* own, pf::Rect r) {
    pf::Rect o = own->rect();
    pf::Vec2 sd = own->sizeDelta();
    // A ratio is used, so width 1 against a target of 300 turns a delta of 1 into 300; a zero size
    // is skipped to avoid dividing by it.
    if (o.width != 0.f) sd.x *= r.width / o.width;
    if (o.height != 0.f) sd.y *= r.height / o.height;
    own->SetSizeDelta(sd);
    // Read again because resizing about the centre moves the corner: at width 300 it lies at x =
    // -150, so a target corner at -100 shifts the position by 50.
    o = own->rect();
    own->SetAnchoredPosition(own->anchoredPosition() + pf::Vec2{r.x - o.x, r.y - o.y});
}

void UIMimicRectSize::mimicSize() {
    pf::RectTransform* own = _rt.Get();
    pf::RectTransform* tar = _tar.Get();
    if (!own || !tar) return;
    const pf::Rect r = QuibExtensions::GetRectOnOtherLocal(tar, own);
    if (r == _lastTarRect) return;
    follow(own, r);
    _lastTarRect = r;
}

void UIScrnSafeAreaCanceler::Awake() {
    UIMimicRectSize::Awake();
    // Must follow the base Awake, which points _tar at m_Target.
    _tar = m_Canvas;
}

void UIMimicRectSizeWithScale::Awake() {
    UIMimicRectSize::Awake();
    _tar = m_MimicTarget;
}

void UIMimicRectSizeWithScale::OnShowed() {
    // The base OnShowed is not called, so this class takes no size event and works through
    // lateStep alone.
    UpdateM::AddLateUpdate(HCallback<>(this, &UIMimicRectSizeWithScale::lateStep));
}

void UIMimicRectSizeWithScale::OnHided() {
    UpdateM::RemLateUpdate(HCallback<>(this, &UIMimicRectSizeWithScale::lateStep));
}

void UIMimicRectSizeWithScale::lateStep() {
    pf::RectTransform* own = _rt.Get();
    pf::RectTransform* tar = _tar.Get();
    if (!own || !tar) return;
    const pf::Vec3 ts = tar->lossyScale(), ms = own->lossyScale();
    const pf::Rect tr = tar->rect();
    const auto near = [](float a, float b) { return std::abs(a - b) <= 1e-8f; };
    if (tr == _lastTarRect && near(ts.x, ms.x) && near(ts.y, ms.y) && near(ts.z, ms.z)) return;
    const pf::Vec3 l = own->localScale();
    const auto ratio = [](float t, float m) { return m != 0.f ? t / m : 1.f; };
    // With a target world scale of 2 and an own one of 0.5, a local scale of 1 becomes 4. An own
    // scale of 0 leaves the local value as it is.
    own->SetLocalScale({ratio(ts.x, ms.x) * l.x, ratio(ts.y, ms.y) * l.y, ratio(ts.z, ms.z) * l.z});
    // Converted after the scale is set, because the own local space depends on it.
    follow(own, QuibExtensions::GetRectOnOtherLocal(tar, own));
    // Held in the target's own space to match the test above, whereas mimicSize keeps the
    // converted rectangle in this field.
    _lastTarRect = tr;
}

// ---- Canvas scale --------------------------------------------------------------------------------

void UICanvasScaleCtrler::Awake() {
    ScSizeM::AddEventSizeChanged0(HCallback<>(this, &UICanvasScaleCtrler::Apply));
    Apply();
}

void UICanvasScaleCtrler::OnDestroy() {
    ScSizeM::RemEventSizeChanged0(HCallback<>(this, &UICanvasScaleCtrler::Apply));
}

void UICanvasScaleCtrler::Apply() {
    if (pf::CanvasScaler* s = CanvScaler.Get())
        s->SetReferenceResolution({ScSizeM::CanvRefRes, ScSizeM::CanvRefRes});
}
