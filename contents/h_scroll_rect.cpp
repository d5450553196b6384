/*
 * Scrolls a content rectangle along one axis inside a viewport and keeps a scroll bar in step with
 * it. The touch handlers only set state; Step, run in late update while the view is shown, turns
 * it into movement: first placement, wheel, drag or glide, rubber band, then the events. Its
 * movements pass through SetContentPos, which marks what report() announces. HScrollBar listens to
 * those events to place, show and hide its bar.
 */
#include "contents/h_scroll_rect.h"

#include "core/quib_extensions.h"
#include "core/time_m.h"
#include "core/update_m.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/scene/time.h"
#include "screen/sc_size_m.h"
#include "ui/ui_toggle_show.h"

#include <algorithm>
#include <cmath>

namespace {

float Lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.f, 1.f);
}
float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}

// The axis components of a rectangle: minimum, maximum, size.
struct AxisSpan {
    float min, max, size;
};
// x is the axis index: 0 reads the horizontal members, any other value the vertical ones.
AxisSpan SpanOf(const pf::Rect& r, int x) {
    const float mn = x == 0 ? r.x : r.y;
    const float sz = x == 0 ? r.width : r.height;
    return {mn, mn + sz, sz};
}

float DefaultWheel() {
    return pf::Input::mouseScrollDelta().y;
}

// Tests in the rectangle's own local space, where its sides are axis-aligned; the edges count as
// inside.
bool DefaultPointerInside(const HScrollRect& view) {
    const pf::RectTransform* rt = view.gameObject()->rectTransform();
    if (!rt) return false;
    const pf::Vec2 m = pf::Input::mousePosition();
    const pf::Vec3 local = rt->InverseTransformPoint({m.x, m.y, 0.f});
    const pf::Rect r = rt->rect();
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

}  // namespace

pf::RectTransform* HScrollRect::viewport() const {
    return gameObject()->rectTransform();
}

float HScrollRect::contentPos() const {
    const pf::RectTransform* c = content();
    return c ? c->anchoredPosition()[_x] : 0.f;
}

// An unchanged position returns before _isMoved is set, so a resting view raises no scroll event.
void HScrollRect::SetContentPos(float v) {
    pf::RectTransform* c = content();
    if (!c) return;
    pf::Vec2 p = c->anchoredPosition();
    if (p[_x] == v) return;
    p[_x] = v;
    c->SetAnchoredPosition(p);
    _isMoved = true;
}

// Gives the shift that brings the content back into its allowed range, 0 when it is there already.
// Smaller content is centred: 10..50 in a viewport of 0..100 gives 20. Larger content must cover
// the viewport: 20..320 gives t = 20 / -200 = -0.1 and a shift of -20, while -250..50 gives t =
// 1.25 and a shift of 50.
float HScrollRect::calcFitAdjust() const {
    const pf::RectTransform* c = content();
    const pf::RectTransform* vp = viewport();
    if (!c || !vp) return 0.f;
    const AxisSpan v = SpanOf(vp->rect(), _x);
    const AxisSpan cs = SpanOf(QuibExtensions::GetRectOnOtherLocal(c, vp), _x);
    if (std::abs(cs.size) < std::abs(v.size)) return ((v.min + v.max) - (cs.min + cs.max)) * 0.5f;
    // With equal sizes the divisor is 0. Any offset then makes t infinite, and either branch lines
    // up both edges; no offset makes it NaN, which fails both tests and returns 0.
    const float t = (cs.min - v.min) / (v.size - cs.size);
    if (t < 0.f) return v.min - cs.min;
    if (t > 1.f) return v.max - cs.max;
    return 0.f;
}

bool HScrollRect::contentFits() const {
    const pf::RectTransform* c = content();
    const pf::RectTransform* vp = viewport();
    if (!c || !vp) return true;
    const float v = std::abs(SpanOf(vp->rect(), _x).size);
    const float cs = std::abs(SpanOf(QuibExtensions::GetRectOnOtherLocal(c, vp), _x).size);
    return v >= cs;
}

bool HScrollRect::CanReceivePassTch() {
    return !m_IsFitContentSize || !contentFits();
}

// The aim and drag positions must follow the content, or a later step would pull it back to an old
// target.
void HScrollRect::StopMove() {
    _velocity = 0.f;
    _aimPos = _dragPos = contentPos();
}

// Jumps into the allowed range without the band and ends any glide, whatever m_IsFitContentSize
// says.
void HScrollRect::forceFit() {
    StopMove();
    const float pos = contentPos() + calcFitAdjust();
    _aimPos = _dragPos = pos;
    SetContentPos(pos);
}

// Writes the position directly, so no movement is reported here; _isFirst makes the next Step
// place the content.
void HScrollRect::ResetScroll() {
    if (pf::RectTransform* c = content()) {
        pf::Vec2 p = c->anchoredPosition();
        p[_x] = 0.f;
        c->SetAnchoredPosition(p);
    }
    _aimPos = _dragPos = 0.f;
    _velocity = 0.f;
    _dragging = false;
    _isFirst = true;
}

float HScrollRect::DragAmount() const {
    return std::abs(contentPos() - _dragStartPos);
}

float HScrollRect::focusPos(pf::RectTransform* target) const {
    const pf::RectTransform* vp = viewport();
    const AxisSpan v = SpanOf(vp->rect(), _x);
    const AxisSpan t = SpanOf(QuibExtensions::GetRectOnOtherLocal(target, vp), _x);
    // The target's centre goes to the viewport's centre (where a centred content's centre sits
    // at position 0), whatever the content is anchored to.
    return contentPos() + (v.min + v.max) * 0.5f - (t.min + t.max) * 0.5f;
}

// The target is remembered even without content, so that firstStep can use it later. Because of
// the fit, a target near an end may stay off centre.
void HScrollRect::ForceFocus(pf::RectTransform* target) {
    if (!target) return;
    m_FocusTarget = target;
    if (!content()) return;
    SetContentPos(focusPos(target));
    forceFit();
}

// ---- Touches -------------------------------------------------------------------------------------

void HScrollRect::OnFirstTchDown(PointerData&) {
    StopMove();
    _isTching = true;
}
void HScrollRect::OnFirstTchUp(PointerData&) {
    _isTching = false;
}
void HScrollRect::OnFirstTchCancel(PointerData&) {
    _isTching = false;
}

void HScrollRect::OnFirstTchBeginDrag(PointerData&) {
    _aimPos = _dragPos = _dragStartPos = contentPos();
    _dragging = true;
}

// Starts the drag itself if no begin came first. Only the aim moves here; Step eases the content
// towards it.
void HScrollRect::OnFirstTchDrag(PointerData& p, bool) {
    if (!_dragging) OnFirstTchBeginDrag(p);
    if (m_IsFitContentSize && contentFits()) return;
    const float d = _x == 0 ? p.delta.x : p.delta.y;
    if (std::isfinite(d)) _aimPos += ScSizeM::ScrnPxToUISpace(d);
}

void HScrollRect::OnFirstTchEndDrag(PointerData&) {
    _dragging = false;
}
void HScrollRect::OnFirstTchCancelDrag(PointerData&) {
    _dragging = false;
}

// ---- Step ----------------------------------------------------------------------------------------

void HScrollRect::firstStep() {
    _isFirst = false;
    pf::RectTransform* target = m_FocusTarget.Get();
    // Without a target, larger content is thrown far past one end and forceFit brings it back,
    // aligning the minimum edges on the horizontal axis and the maximum edges on the vertical one.
    const float pos = target ? focusPos(target) : (_x == 0 ? 100000.f : -100000.f);
    SetContentPos(pos);
    forceFit();
}

void HScrollRect::wheelStep() {
    const float w = (s_wheelDelta ? s_wheelDelta : &DefaultWheel)();
    if (w == 0.f || !std::isfinite(w)) return;
    if (!(s_pointerInside ? s_pointerInside : &DefaultPointerInside)(*this)) return;
    _dragPos += w * WHEEL_UNIT;
    SetContentPos(_dragPos);
    // Also resets the aim, so a drag in progress continues from the wheeled position.
    forceFit();
}

// Moves the content to the edge and then back out by L * h, so the overshoot stays below L however
// far the drag goes. With m_FitPowCoef 1, L = 100 and a = 50, h is tanh(0.5) = 0.46 and about 46
// units of overshoot remain; after release, repeated steps shrink it further.
void HScrollRect::rubberBand(float f) {
    const float a = calcFitAdjust();
    if (std::abs(a) <= 0.05f) return;
    const pf::RectTransform* c = content();
    const float cross = std::abs(SpanOf(QuibExtensions::GetRectOnOtherLocal(c, viewport()), 1 - _x).size);
    const float L = cross * m_FitMax;
    if (L <= 0.f) return;
    const float h = std::tanh(m_FitPowCoef * a / L);
    SetContentPos(contentPos() + a - L * h);
    if (!_dragging && _velocity != 0.f) {
        // The deeper the overshoot, the stronger the braking; close to the limit the glide stops
        // outright.
        _velocity *= std::pow(1.f - std::abs(h), f * m_FitVelCoef);
        if (std::abs(h) > 0.95f) _velocity = 0.f;
    }
}

// evtTchOrMove fires only when the state flips, evtScrolled on each step that moved. The flag is
// cleared after the handlers, so a move made inside one is not reported again.
void HScrollRect::report() {
    const bool now = _isTching || _isMoved;
    if (now != _isTchOrMoved) {
        _isTchOrMoved = now;
        evtTchOrMove.Invoke(now);
    }
    if (_isMoved) evtScrolled.Invoke();
    _isMoved = false;
}

void HScrollRect::Step() {
    if (!content()) return;
    // Time in units of 1/60 s: 1 at 60 frames per second, 2 at 30. At 0 nothing drags or glides,
    // but the wheel and the events still run.
    const float f = pf::Time::unscaledDeltaTime() * TimeM::ScalePause() * 60.f;
    if (_isFirst) firstStep();
    wheelStep();
    if (f > 0.f) {
        if (_dragging) {
            const float old = _dragPos;
            // Lerp clamps its factor, so a long frame lands on the aim instead of overshooting it.
            _dragPos = Lerp(_dragPos, _aimPos, f * m_DragPower);
            SetContentPos(_dragPos);
            const float u = (_dragPos - old) / f;
            _velocity = Lerp(_velocity, u, f * m_VelocityPw);
        } else if (_velocity != 0.f) {
            // The power makes one step of f = 2 slow the glide as much as two steps of f = 1.
            _velocity *= std::pow(m_DecelerationRate, f);
            if (std::abs(_velocity) < 1.f) _velocity = 0.f;
            _dragPos += f * _velocity;
            SetContentPos(_dragPos);
        }
        // During a drag _dragPos keeps the position without the band, so the stretch is worked out
        // afresh each step and does not build up.
        if (m_IsFitContentSize) rubberBand(f);
        // The band moved the content; the next glide or drag continues from there.
        if (!_dragging) _dragPos = contentPos();
    }
    report();
}

// ---- Lifecycle -----------------------------------------------------------------------------------

void HScrollRect::OnEnableUI() {
    _x = m_Axis == AxisType::X_Holizontal ? 0 : 1;
}

void HScrollRect::OnShowed() {
    UpdateM::AddLateUpdate(HCallback<>(this, &HScrollRect::Step));
    ResetScroll();
}

void HScrollRect::OnHided() {
    UpdateM::RemLateUpdate(HCallback<>(this, &HScrollRect::Step));
}

// Removes the step here too, which covers a view destroyed while still shown.
void HScrollRect::OnDestroy() {
    UpdateM::RemLateUpdate(HCallback<>(this, &HScrollRect::Step));
    evtScrolled.Reset();
    evtTchOrMove.Reset();
}

// ---- Scroll bar ----------------------------------------------------------------------------------

HScrollRect* HScrollBar::scroll() {
    if (!_scroll.Get()) {
        if (pf::RectTransform* rt = m_ScrollRect.Get()) {
            _scroll = rt->gameObject()->GetComponent<HScrollRect>();
            if (HScrollRect* s = _scroll.Get()) _x = s->m_Axis == HScrollRect::AxisType::X_Holizontal ? 0 : 1;
        }
    }
    return _scroll.Get();
}

void HScrollBar::Start() {
    scroll();
}

// _useBar must be settled before the bar is placed, as adjustBarPosAndLength does nothing without
// it.
void HScrollBar::desideUseBar() {
    const pf::RectTransform* vp = m_ScrollRect.Get();
    const pf::RectTransform* c = m_ContentRect.Get();
    if (!vp || !c) return;
    const float cl = std::abs(SpanOf(QuibExtensions::GetRectOnOtherLocal(c, vp), _x).size);
    _useBar = cl > std::abs(SpanOf(vp->rect(), _x).size);
    if (UIToggleShow* t = m_ToggleCGrp.Get()) t->set(_useBar, false);
    adjustBarPosAndLength();
}

void HScrollBar::adjustBarPosAndLength() {
    if (!_useBar) return;
    const pf::RectTransform* vp = m_ScrollRect.Get();
    const pf::RectTransform* c = m_ContentRect.Get();
    pf::RectTransform* bar = m_BarRect.Get();
    if (!vp || !c || !bar) return;
    const AxisSpan v = SpanOf(vp->rect(), _x);
    const AxisSpan cs = SpanOf(QuibExtensions::GetRectOnOtherLocal(c, vp), _x);
    if (cs.size == 0.f) return;
    pf::Vec2 mn = bar->anchorMin(), mx = bar->anchorMax();
    // The anchors are the visible share of the content: viewport 0..100 over content -50..150
    // gives 50 / 200 = 0.25 and -50 / 200 + 1 = 0.75. Clamping shortens the bar while the content
    // is pulled past an end.
    mn[_x] = Clamp01((v.min - cs.min) / cs.size);
    mx[_x] = Clamp01((v.max - cs.max) / cs.size + 1.f);
    bar->SetAnchorMin(mn);
    bar->SetAnchorMax(mx);
}

// Ignored while the content fits, so touching the view cannot bring up a needless bar.
void HScrollBar::onShowHideBar(bool sholdShow) {
    if (!_useBar) return;
    if (UIToggleShow* t = m_ToggleCGrp.Get()) t->set(sholdShow, true);
}

void HScrollBar::OnShowed() {
    // Resolving the view also sets _x, which desideUseBar below needs to measure the right axis.
    HScrollRect* s = scroll();
    if (s) {
        s->AddEvtScrolled(HCallback<>(this, &HScrollBar::adjustBarPosAndLength));
        if (m_IsHideWhenCalm) s->AddEvtTchOrMove(HCallback<bool>(this, &HScrollBar::onShowHideBar));
    }
    ScSizeM::AddEventSizeChanged0(HCallback<>(this, &HScrollBar::desideUseBar));
    desideUseBar();
}

void HScrollBar::OnHided() {
    if (HScrollRect* s = scroll()) {
        s->RemEvtScrolled(HCallback<>(this, &HScrollBar::adjustBarPosAndLength));
        // Removed without checking m_IsHideWhenCalm, so changing that flag while shown leaves no
        // handler behind.
        s->RemEvtTchOrMove(HCallback<bool>(this, &HScrollBar::onShowHideBar));
    }
    ScSizeM::RemEventSizeChanged0(HCallback<>(this, &HScrollBar::desideUseBar));
}
