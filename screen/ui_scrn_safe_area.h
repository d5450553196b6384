#pragma once
// Safe-area and size-following layout. All of these follow ScSizeM's size events only while their
// UI is shown:
//   UIScrnSafeArea            anchors its rectangle to the platform's safe area (event 0)
//   UIAreaAdjust              margins for a menu inside the safe area: 10 UI units on a side
//                             without an inset, -5 (reaching into the inset) on a side with one
//   UIAreaAdjustForScrollBar  the same with 0 and -5
//   UIMimicRectSize           covers m_Target's rectangle (on show, and 3 times after event 2:
//                             at once, one frame and two frames later, for layout that settles)
//   UIScrnSafeAreaCanceler    the same with the canvas as the target (full screen inside the
//                             safe-area container)
//   UIMimicRectSizeWithScale  covers m_MimicTarget every late update, matching its world scale
//   UICanvasScaleCtrler       the canvas scaler's reference resolution = CanvRefRes (event 0)
// Rectangles are screen pixels, origin bottom-left. Main thread only.
#include "platform/base/types.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "ui/ui_child_h.h"

namespace pf {
class CanvasScaler;
class RectTransform;
}  // namespace pf

// The safe area the layout uses: the full screen while the debug switch DebugDisableSafeArea is
// on, else the platform's (an empty platform rect means the full screen).
pf::Rect LayoutSafeArea();

class UIScrnSafeArea : public UIChildH {
public:
    void CheckSafeArea();
    pf::Rect lastSafeArea() const { return _lastSafeArea; }

protected:
    void OnEnableUI() override;
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override;

private:
    pf::Handle<pf::RectTransform> _tra;
    pf::Rect _lastSafeArea{0, 0, 0, 0};
};

class UIAreaAdjust : public UIChildH {
public:
    void Apply();

protected:
    // Margins in UI units: on a side without an inset, and on a side with one.
    virtual float marginNoInset() const { return 10.f; }
    virtual float marginInset() const { return -5.f; }
    void OnEnableUI() override;
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override;

private:
    pf::Handle<pf::RectTransform> _tra;
};

class UIAreaAdjustForScrollBar : public UIAreaAdjust {
protected:
    float marginNoInset() const override { return 0.f; }
};

class UIMimicRectSize : public UIChildH {
public:
    pf::Handle<pf::RectTransform> m_Target;
    void mimicSize();

protected:
    void Awake() override;
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override;
    void OnDestroy() override;
    void runSoon();
    void tick();
    static void follow(pf::RectTransform* own, pf::Rect r);

    pf::Handle<pf::RectTransform> _rt;
    pf::Handle<pf::RectTransform> _tar;
    pf::Rect _lastTarRect{0, 0, 0, 0};
    int _runsLeft = 0;
};

class UIScrnSafeAreaCanceler : public UIMimicRectSize {
public:
    pf::Handle<pf::RectTransform> m_Canvas;

protected:
    void Awake() override;
};

class UIMimicRectSizeWithScale : public UIMimicRectSize {
public:
    pf::Handle<pf::RectTransform> m_MimicTarget;
    void lateStep();

protected:
    void Awake() override;
    void OnShowed() override;
    void OnHided() override;
};

class UICanvasScaleCtrler : public pf::Component {
public:
    pf::Handle<pf::CanvasScaler> CanvScaler;
    void Apply();

protected:
    void Awake() override;
    void OnDestroy() override;
};
