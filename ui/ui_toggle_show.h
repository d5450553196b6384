#pragma once
// Show/hide toggles. UIToggleShow fades the canvas group of any rect object; UIToggleGrp fades a
// node of the visibility tree (CanvasGroupH), so the subtree below it gets its show/hide hooks.
// Both follow the same rules:
//   set(isShow, isAnim)  animated: after m_DelayShow / m_DelayHide real seconds, startAnim — a
//                        fade already running goes on until the new one starts; immediate: kill
//                        every tween of the toggle, then setFig.
//   startAnim            kill; touch flag = m_CanTchAlways || m_CanTchWhile; fade the alpha from
//                        where it is to m_ShowAlpha / m_HideAlpha; on completion setFig.
//   setFig               alpha = m_ShowAlpha / m_HideAlpha; touch flag = isShow || m_CanTchAlways.
//   ToggleShow           shows when the current (own) alpha is below 0.5, else hides.
// All tweens and delayed calls carry the toggle's instance id and run on real time. A toggle keeps
// no state of its own: shown or hidden is read from the target's alpha. m_DefaultVal is applied
// without animation when the toggle is created; build toggles under an inactive object, set the
// fields, then activate it.
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/tween/ease.h"
#include "ui/ui_child_h.h"

#include <string>

namespace pf {
class CanvasGroup;
class RectTransform;
}  // namespace pf
class CanvasGroupH;

enum class DefaultTyp { NotSet = 0, Show = 1, Hide = 2 };

// The fields and rules both toggles share; Target supplies the faded object.
struct ToggleShowSettings {
    std::string memo;
    float m_HideAlpha = 0.f;
    float m_ShowAlpha = 1.f;
    float m_DurHide = 0.25f;
    float m_DurShow = 0.25f;
    float m_DelayHide = 0.f;
    float m_DelayShow = 0.f;
    pf::tw::Ease m_EaseHide = pf::tw::Ease::OutCubic;
    pf::tw::Ease m_EaseShow = pf::tw::Ease::OutCubic;
    DefaultTyp m_DefaultVal = DefaultTyp::Hide;
    bool m_CanTchWhile = true;
    bool m_CanTchAlways = false;
};

// The show/hide steps of both toggles, written once. Owner is the toggle itself; it supplies
// fadeTarget(): the object whose alpha and touch flag are driven, or null when there is none (every
// step then does nothing).
template <class Owner>
class ToggleShowSteps : public ToggleShowSettings {
public:
    void SetShow(bool isShow, bool isAnim) { set(isShow, isAnim); }
    void Show(bool isAnim) { set(true, isAnim); }
    void Hide(bool isAnim) { set(false, isAnim); }
    void ToggleShow(bool isAnim);
    void set(bool isShow, bool isAnim);
    void setFig(bool isShow);

protected:
    // Puts m_DefaultVal in place without animation; called from the toggle's Awake.
    void applyDefault() {
        if (m_DefaultVal != DefaultTyp::NotSet) set(m_DefaultVal == DefaultTyp::Show, false);
    }

private:
    void startAnim(bool isShow);
    Owner& owner() { return static_cast<Owner&>(*this); }
};

class UIToggleShow : public pf::Component, public ToggleShowSteps<UIToggleShow> {
public:
    pf::Handle<pf::RectTransform> m_Target;

    // The target's canvas group (its own, or one added on first use); null without a target.
    pf::CanvasGroup* cg();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    friend class ToggleShowSteps<UIToggleShow>;
    pf::CanvasGroup* fadeTarget();
    pf::Handle<pf::CanvasGroup> _cg;
};

class UIToggleGrp : public UIChildH, public ToggleShowSteps<UIToggleGrp> {
public:
    pf::Handle<CanvasGroupH> m_Target;

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override {}
    void OnHided() override {}

private:
    friend class ToggleShowSteps<UIToggleGrp>;
    CanvasGroupH* fadeTarget();
};

// Both instantiations live in ui_toggle_show.cpp.
extern template class ToggleShowSteps<UIToggleShow>;
extern template class ToggleShowSteps<UIToggleGrp>;
