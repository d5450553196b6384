#pragma once
// UIWholeTouchArea: the full-screen UI element behind every other one. Touches that hit no button
// or menu end here, and every finger on it pushes the fluid: positions go through
// ScSizeM::ScrnPosToWldPos into PtclTchCtrler as keep, drag and end samples, with hold times in real
// seconds since the press.
//   pointer-down  focus on; move amount of the pointer = 0; TchKeep(pos, 0)
//   OnTchStay     TchKeep(pos, hold)
//   OnTchDrag     nothing on the first moving frame; then TchDrag(from, to, |to − from|, hold) and
//                 the pointer's move amount grows
//   pointer-up    focus off when it is the module's last record; TchEnd(pos, hold, move amount)
//   OnTchReset    focus off, no end sample
// Focus changes are announced through s_evtFocused (game time of the change kept). The singleton's
// destruction drops every subscriber. Main thread only; warm handling allocates nothing.
#include "core/h_callback.h"
#include "core/ston_base.h"
#include "input/tch_handlers.h"

#include <utility>
#include <vector>

class UIWholeTouchArea : public StonBehaviour<UIWholeTouchArea>,
                         public pf::IPointerDownHandler,
                         public pf::IPointerUpHandler,
                         public ITchStayHandler,
                         public ITchDragHandler,
                         public ITchResetForError {
public:
    static inline HEvent<bool> s_evtFocused;
    static void AddEvtFocused(const HCallback<bool>& func) { s_evtFocused.Add(func); }
    static void RemEvtFocused(const HCallback<bool>& func) { s_evtFocused.Rem(func); }

    bool IsFocused() const { return _isFocused; }
    void SetIsFocused(bool value);
    float TimeSinceFocusChanged() const;

    // Takes a live pointer over (from a button inside a scroll view, say).
    void ReceivePassTch(PointerData& p);
    // Distance the pointer has moved on the area since its press, in world units (0 if unknown).
    float MoveAmt(int pointerId) const;

    void OnPointerDown(pf::PointerEventData& p) override;
    void OnPointerUp(pf::PointerEventData& p) override;
    void OnTchStay(PointerData& p) override;
    void OnTchDrag(PointerData& p, bool isBegin) override;
    void OnTchReset(PointerData& p) override;

protected:
    void initedSton() override;
    void Created_Ston() override {}
    void Enabled_Ston() override {}
    void Destroyed_Ston() override { s_evtFocused.Reset(); }

private:
    float& moveAmt(int pointerId);

    bool _isFocused = false;
    float __focusedChangeTime = 0.f;
    std::vector<std::pair<int, float>> _dicMoveAmt;
};
