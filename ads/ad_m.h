#pragma once
// AdM: the advertising manager, as far as the rest of the app meets it. There is no ads SDK in
// this build, so no advert is ever loaded or shown; what stays is the contract other parts rely on:
//   - Init: asked once by the loading scene (the SDK would start here).
//   - HoldBackIStitial(seconds): no full-screen advert before that much real time has passed
//     (asked before a review prompt). Holds only ever get longer.
//   - NotifyMenuClosedByBtn / NotifyChangedLook: the content menu's two notifications, after which
//     an advert could follow according to the remote settings.
//   - OnIStitialOpening / OnIStitialClosed: what an advert on screen does to the app: the time
//     scale pauses (this manager is the pause requester) and the sound is turned down, and both come
//     back when it has closed. An SDK adapter calls them; nothing else does.
// The static entry points work with or without the manager in the scene.
// Lives on the persistent manager object; main thread only.
#include "core/ston_base.h"

class AdM : public StonBehaviour<AdM> {
public:
    static void Init();
    static bool IsInited() { return s_isInited; }

    static void HoldBackIStitial(float seconds);
    // True while a hold asked for is still running (real time).
    static bool IsHeldBack();

    static void NotifyMenuClosedByBtn();
    static void NotifyChangedLook();

    void OnIStitialOpening();
    void OnIStitialClosed();
    bool IsShowingIStitial() const { return _isShowing; }

    static void ResetForTests();

protected:
    void initedSton() override {}
    void Created_Ston() override {}
    void Enabled_Ston() override {}
    void Destroyed_Ston() override;

private:
    static void setVolAD(float v);

    static inline bool s_isInited = false;
    static inline double s_holdBackUntil = 0;  // real seconds since start-up
    bool _isShowing = false;
};
