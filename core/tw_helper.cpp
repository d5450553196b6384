/*
 * Turns every delayed-call variant into one Delay call and passes the group operations on to the
 * tweening library. The variants fix the clock, the target and whether touches are blocked during
 * the wait; the id and target that Delay puts on the tween are what the kill, complete, pause,
 * play and query calls select by.
 */
#include "core/tw_helper.h"

#include <utility>

void TwHelper::Delay(int intID, float delay, Callback callback, const void* target, bool realTime,
                     bool blockTouch) {
    if (!(delay > 0.f)) {  // also catches NaN: run now rather than never
        if (callback) callback();
        return;
    }
    pf::tw::Tween t = pf::tw::DelayedCall(delay, std::move(callback), realTime);
    t.SetId(intID).SetTarget(target);
    if (blockTouch) {
        t.OnUpdate([] {
            // The hook is read at each update, so setting or clearing it during a wait takes
            // effect.
            if (s_onDelayTouchBlock) s_onDelayTouchBlock();
        });
    }
}

void TwHelper::DelayActRT(int intID, float delay, bool isDT, Callback callback) {
    if (isDT)
        DelayActRT_DT(intID, delay, std::move(callback));
    else
        DelayActRT(intID, delay, std::move(callback));
}

void TwHelper::DelayActRT(int intID, float delay, Callback callback) {
    // Calls without a target of their own share &DTemp, so killing by that object reaches all of
    // them, whatever their ids.
    Delay(intID, delay, std::move(callback), &DTemp, true, false);
}

void TwHelper::DelayActRT_DT(int intID, float delay, Callback callback) {
    Delay(intID, delay, std::move(callback), &DTemp, true, true);
}

void TwHelper::DelayActRT(int intID, float delay, Callback callback, const void* target) {
    Delay(intID, delay, std::move(callback), target, true, false);
}

void TwHelper::DelayActGT(int intID, float delay, Callback callback) {
    Delay(intID, delay, std::move(callback), &DTemp, false, false);
}

void TwHelper::DelayActGT(int intID, float delay, Callback callback, const void* target) {
    Delay(intID, delay, std::move(callback), target, false, false);
}

void TwHelper::AllKillByID(int intID) {
    // The flag asks for completion first: false drops a waiting delayed call, true runs it.
    pf::tw::Kill(intID, false);
}
void TwHelper::AllCompleteAndKill(int intID) {
    pf::tw::Kill(intID, true);
}
void TwHelper::AllComplete(int intID) {
    pf::tw::Complete(intID);
}
bool TwHelper::IsTweening(int intID) {
    return pf::tw::IsTweening(intID);
}
void TwHelper::Pause(int intID) {
    pf::tw::Pause(intID);
}
void TwHelper::Play(int intID) {
    pf::tw::Play(intID);
}

void TwHelper::AllKillByObj(const void* target) {
    pf::tw::Kill(target, false);
}
void TwHelper::AllCompleteAndKill(const void* target) {
    pf::tw::Kill(target, true);
}
bool TwHelper::IsTweening(const void* obj) {
    return pf::tw::IsTweening(obj);
}
void TwHelper::Pause(const void* obj) {
    pf::tw::Pause(obj);
}
void TwHelper::Play(const void* obj) {
    pf::tw::Play(obj);
}
