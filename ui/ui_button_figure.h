#pragma once
// Press feedback of buttons: components that change a button's look while the valid finger holds
// it and restore it when the finger leaves or lifts.
//   Down   pressed look (enterAnimation)
//   Enter  back inside: pressed look again, unless ignoreAreaInOut or already pressed
//   Exit   outside: leave, unless ignoreAreaInOut
//   Up     leave, unless keepFigTchUpInside and the finger is inside
//   Cancel leave
//   leave  only when pressed: 0.005 s later (real time) exitAnimation; a new press within that
//          time kills the pending return
// Each showing of the button's node puts the recorded look back at once. All tweens and delayed
// calls carry the component's instance id and run on real time.
#include "input/tch_handlers.h"
#include "platform/base/types.h"
#include "platform/scene/object.h"
#include "platform/tween/ease.h"
#include "ui/ui_child_h.h"

#include <vector>

namespace pf {
class Graphic;
class Transform;
}  // namespace pf

class UIButtonChangeFigureBase : public UIChildH,
                                 public IFirstTchHandler,
                                 public IFirstTchCancelHandler,
                                 public IFirstTchEnterExitHandler {
public:
    float enterDuration = 0.1f;
    float exitDuration = 0.25f;
    bool ignoreAreaInOut = false;
    bool keepFigTchUpInside = false;
    bool isEnterProc = false;
    bool isContain = false;

    void OnFirstTchDown(PointerData& p) override;
    void OnFirstTchUp(PointerData& p) override;
    void OnFirstTchCancel(PointerData& p) override;
    void OnFirstTchEnter(PointerData& p) override;
    void OnFirstTchExit(PointerData& p) override;

protected:
    virtual void enterAnimation() = 0;
    virtual void exitAnimation() = 0;

    void OnDestroy() override;
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnHided() override {}

private:
    void leave();
};

// The looks that tint graphics: the graphics' colours are recorded on Awake and are what the
// button returns to.
class UIButtonChangeColorBase : public UIButtonChangeFigureBase {
public:
    std::vector<pf::Handle<pf::Graphic>> m_GraphicList;
    std::vector<pf::Rgba> defaultColorList;

protected:
    void Awake() override;
    void OnDestroy() override;
};

class UIButtonChangeImageColor : public UIButtonChangeColorBase {
public:
    pf::Rgba tintColor{0.f, 148.f / 255.f, 1.f, 1.f};
    bool replaceColor = true;

protected:
    void OnShowed() override;
    void enterAnimation() override;
    void exitAnimation() override;
};

class UIButtonChangeImageSize : public UIButtonChangeFigureBase {
public:
    pf::tw::Ease enterEase = pf::tw::Ease::OutCubic;
    pf::tw::Ease exitEase = pf::tw::Ease::OutCubic;
    float size = 1.2f;
    std::vector<pf::Handle<pf::Transform>> m_TargetList;
    std::vector<pf::Vec3> defaultSizes;

protected:
    void Awake() override;
    void OnShowed() override;
    void enterAnimation() override;
    void exitAnimation() override;
};

class UIButtonChangeImageSizeAndColor : public UIButtonChangeColorBase {
public:
    pf::tw::Ease enterEase = pf::tw::Ease::OutCubic;
    pf::tw::Ease exitEase = pf::tw::Ease::OutCubic;
    float size = 1.2f;
    pf::Rgba tintColor{1, 1, 1, 1};
    bool replaceColor = false;

protected:
    void OnShowed() override;
    void enterAnimation() override;
    void exitAnimation() override;
};
