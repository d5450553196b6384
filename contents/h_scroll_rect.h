#pragma once
// HScrollRect: the app's one-axis scroll view. It moves m_Content inside its own rectangle (the
// viewport) along one axis: the content follows the finger with smoothing, keeps its velocity after
// release and slows down, and is held inside the viewport by a rubber band whose stretch stays below
// m_FitMax × the content's size across the axis; content shorter than the viewport is centred.
//
// Units: lengths are UI units of the canvas; a position is the content's anchored position on the
// axis; velocities are UI units per 60-Hz frame. Every step is measured in 60-Hz frames
// (f = real frame time × TimeM::ScalePause × 60), so the feel does not depend on the frame rate and
// the view freezes while a pause is requested.
//
// Lifecycle: the step runs in UpdateM's late update only while the view's node is visible; showing
// resets the view, and the first step after showing brings m_FocusTarget (or the start of the
// list) into view. Touches arrive as first-touch events, directly or handed over by an element
// inside the view (UIPassTchDragEvent). Main thread only; nothing allocates per frame.
//
// HScrollBar: a bar whose anchors span the visible fraction of the content, shown only when the
// content is longer than the viewport, and optionally hidden while the view is calm.
#include "core/h_callback.h"
#include "input/i_tch_drag_event_pass_catcher.h"
#include "input/tch_handlers.h"
#include "platform/scene/object.h"
#include "ui/ui_child_h.h"

namespace pf {
class RectTransform;
}
class UIToggleShow;

class HScrollRect : public UIChildH,
                    public ITchDragEventPassCatcher,
                    public IFirstTchHandler,
                    public IFirstTchCancelHandler,
                    public IFirstTchDragHandler {
public:
    enum class AxisType : int32_t { X_Holizontal = 0, Y_Vertical = 1 };

    pf::Handle<pf::RectTransform> m_Content;
    float m_DragPower = 0.42f;
    float m_DecelerationRate = 0.977f;
    float m_VelocityPw = 0.66f;
    AxisType m_Axis = AxisType::Y_Vertical;
    bool m_IsFitContentSize = true;
    float m_FitMax = 0.5f;
    float m_FitPowCoef = 0.75f;
    float m_FitVelCoef = 3.f;
    pf::Handle<pf::RectTransform> m_FocusTarget;

    static constexpr float WHEEL_UNIT = -1000.f;

    void AddEvtScrolled(const HCallback<>& f) { evtScrolled.Add(f); }
    void RemEvtScrolled(const HCallback<>& f) { evtScrolled.Rem(f); }
    void AddEvtTchOrMove(const HCallback<bool>& f) { evtTchOrMove.Add(f); }
    void RemEvtTchOrMove(const HCallback<bool>& f) { evtTchOrMove.Rem(f); }

    void ForceFocus(pf::RectTransform* target);
    void ResetScroll();
    void StopMove();
    float DragAmount() const;
    bool IsDragging() const { return _dragging; }
    float velocity() const { return _velocity; }
    bool isTchOrMoved() const { return _isTchOrMoved; }
    int axisIndex() const { return _x; }

    // ITchDragEventPassCatcher
    pf::GameObject* GameObj() override { return gameObject(); }
    bool CanReceivePassTch() override;

    void OnFirstTchDown(PointerData& p) override;
    void OnFirstTchUp(PointerData& p) override;
    void OnFirstTchCancel(PointerData& p) override;
    void OnFirstTchBeginDrag(PointerData& p) override;
    void OnFirstTchDrag(PointerData& p, bool isBegin) override;
    void OnFirstTchEndDrag(PointerData& p) override;
    void OnFirstTchCancelDrag(PointerData& p) override;

    // One late-update step (public for tests that drive the view frame by frame).
    void Step();
    // The displacement that would bring the content into range (0 when it is inside).
    float calcFitAdjust() const;
    void forceFit();
    float contentPos() const;
    void SetContentPos(float v);
    // Mouse wheel input of this frame; the default reads the platform input. Tests replace it.
    static inline float (*s_wheelDelta)() = nullptr;
    static inline bool (*s_pointerInside)(const HScrollRect&) = nullptr;

protected:
    void OnEnableUI() override;
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override;
    void OnDestroy() override;

private:
    void firstStep();
    void wheelStep();
    void rubberBand(float f);
    void report();
    float focusPos(pf::RectTransform* target) const;
    bool contentFits() const;
    pf::RectTransform* viewport() const;
    pf::RectTransform* content() const { return m_Content.Get(); }

    HEvent<> evtScrolled;
    HEvent<bool> evtTchOrMove;
    bool _isTching = false;
    bool _isMoved = false;
    bool _isTchOrMoved = false;
    int _x = 1;
    float _velocity = 0.f;
    bool _dragging = false;
    float _aimPos = 0.f;
    float _dragPos = 0.f;
    float _dragStartPos = 0.f;
    bool _isFirst = false;
};

class HScrollBar : public UIChildH {
public:
    pf::Handle<pf::RectTransform> m_ScrollRect;
    pf::Handle<pf::RectTransform> m_ContentRect;
    pf::Handle<pf::RectTransform> m_BarRect;
    bool m_IsHideWhenCalm = true;
    pf::Handle<UIToggleShow> m_ToggleCGrp;

    bool useBar() const { return _useBar; }
    void desideUseBar();
    void adjustBarPosAndLength();

protected:
    void Start() override;
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override;

private:
    void onShowHideBar(bool sholdShow);
    HScrollRect* scroll();
    int _x = 1;
    pf::Handle<HScrollRect> _scroll;
    bool _useBar = false;
};
