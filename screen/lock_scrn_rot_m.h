#pragma once
// LockScrnRotM: keeps the screen in the orientation it has while the fluid shows, so tilting the
// phone pours the fluid instead of turning the picture. While at least one canceller is
// registered (a page carrying UILockScrnRotCanceler) all four orientations are allowed, and
// entering that state first turns the screen to the device's orientation.
//
// Turning goes through the platform screen: a desktop window's R / T keys and resizes report to
// the same screen, so they follow the same rules. A half turn, or any turn of a square screen,
// keeps the pixel size, so the screen metrics are told to raise their size events anyway.
// Static state; main thread only. LockScrnRotStarter locks once when the main scene starts.
#include <set>

#include "platform/scene/component.h"
#include "ui/ui_child_h.h"

class LockScrnRotM {
public:
    static constexpr int DEG[5] = {0, 0, 180, 90, 270};

    static void AddCanceler(const pf::Component* c);
    static void RemCanceler(const pf::Component* c);
    static void forceRotate();
    static void lockScreenRotation();
    static void allowScreenRotation();
    static bool IsLocked() { return s_cHash.empty(); }
    static void ResetForTests() { s_cHash.clear(); }

private:
    static inline std::set<int> s_cHash;  // instance ids of the registered cancellers
};

class LockScrnRotStarter : public pf::Component {
protected:
    void Start() override { LockScrnRotM::lockScreenRotation(); }
};

class UILockScrnRotCanceler : public UIChildH {
protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override { LockScrnRotM::AddCanceler(this); }
    void OnHided() override { LockScrnRotM::RemCanceler(this); }
    void OnDestroy() override { LockScrnRotM::RemCanceler(this); }
};
