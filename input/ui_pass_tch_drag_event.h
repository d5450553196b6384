#pragma once
// UIPassTchDragEvent: on an element inside a scroll view. It forwards the element's first-touch
// events to the catcher (the nearest ITchDragEventPassCatcher on this object or above), and once
// the finger has moved more than ThretholdDragPass × the screen's short side from the press point
// along Axis, hands the touch over: the pointer's targets become the catcher's object and the
// element's other cancel and drag handlers get OnFirstTchCancel / OnFirstTchCancelDrag (a press
// look returns to normal). Hiding the element while it is held hands the touch over at once.
#include "input/i_tch_drag_event_pass_catcher.h"
#include "input/tch_handlers.h"
#include "platform/scene/object.h"
#include "ui/ui_child_h.h"

#include <vector>

enum class ScrollAxis { X_Holizontal = 0, Y_Vertical = 1 };

class UIPassTchDragEvent : public UIChildH,
                           public IFirstTchHandler,
                           public IFirstTchCancelHandler,
                           public IFirstTchDragHandler {
public:
    float ThretholdDragPass = 0.15f;
    ScrollAxis Axis = ScrollAxis::Y_Vertical;

    void OnFirstTchDown(PointerData& p) override;
    void OnFirstTchUp(PointerData& p) override;
    void OnFirstTchCancel(PointerData& p) override;
    void OnFirstTchBeginDrag(PointerData& p) override;
    void OnFirstTchDrag(PointerData& p, bool isBegin) override;
    void OnFirstTchEndDrag(PointerData& p) override;
    void OnFirstTchCancelDrag(PointerData& p) override;

    bool isTching() const { return _isTching; }
    ITchDragEventPassCatcher* target() const { return _target.Get(); }

protected:
    void Awake() override { init(); }
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override { init(); }
    void OnHided() override;

private:
    void init();
    void completePass(PointerData& p);

    pf::Handle<ITchDragEventPassCatcher> _target;
    std::vector<pf::Handle<IFirstTchCancelHandler>> _cancelAry;
    std::vector<pf::Handle<IFirstTchDragHandler>> _cancelDragAry;
    int _x = 1;
    bool _isTching = false;
};
