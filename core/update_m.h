#pragma once
// UpdateM: the frame-callback hub. Plain objects that need a call every frame subscribe here
// instead of being components. EvtUpdate runs in the frame-update phase, EvtLateUpdate in the
// late-update phase, callbacks in subscription order. Add removes first, so a callback is
// subscribed once and re-adding moves it last; edits made during an invocation apply from the next
// one. The events are class-wide: subscribing works before the hub exists, and destroying the hub
// singleton drops every subscriber. Main thread only.
#include "core/h_callback.h"
#include "core/ston_base.h"

class UpdateM : public StonBehaviour<UpdateM> {
public:
    static inline HEvent<> EvtUpdate;
    static inline HEvent<> EvtLateUpdate;

    static void AddUpdate(const HCallback<>& func) { EvtUpdate.Add(func); }
    static void RemUpdate(const HCallback<>& func) { EvtUpdate.Rem(func); }
    static void AddLateUpdate(const HCallback<>& func) { EvtLateUpdate.Add(func); }
    static void RemLateUpdate(const HCallback<>& func) { EvtLateUpdate.Rem(func); }

    // Both events back to one do-nothing callback.
    static void ResetEvents() {
        EvtUpdate.Reset();
        EvtLateUpdate.Reset();
    }

protected:
    void initedSton() override {}
    void Created_Ston() override {}
    void Enabled_Ston() override {}
    void Destroyed_Ston() override { ResetEvents(); }

    void Update() override { EvtUpdate.Invoke(); }
    void LateUpdate() override { EvtLateUpdate.Invoke(); }
};
