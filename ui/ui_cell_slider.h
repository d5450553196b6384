#pragma once
// UICellSlider: a settings cell that edits one float of a value provider through a bar. The left
// half of the bar covers m_MinV..m_MidV and the right half m_MidV..m_MaxV (stepped by m_UnitLower
// and m_UnitUpper), so the two halves may have different scales. A tap sets the value with a 0.2 s
// glide of the bar, a drag follows the finger, and a drag that leaves m_ValidArea springs back to
// where it began. The label shows the value through m_LogFormat (see composite_format.h).
//
// Every write marks the preferences as changed (UISavePrefsOnHide); the provider is written only
// when its value differs. Tweens carry the cell's instance id and run on real time.
// UICellToggle: the same for one bool, with a knob that covers 60 % of the track and slides over
// the other 40 %; a quick tap flips the value, a slow press decides by where it is released.
// Main thread only.
#include <string>

#include "input/tch_handlers.h"
#include "platform/base/types.h"
#include "platform/scene/object.h"
#include "ui/ui_child_h.h"
#include "ui/value_providers.h"

namespace pf {
class GameObject;
class RectTransform;
class Text;
class Graphic;
class UIImage;
}  // namespace pf

class UICellSlider : public UIChildH,
                     public IResetToDefault,
                     public IFirstTchDragHandler,
                     public IFirstTchUpInsideHandler {
public:
    pf::Handle<pf::GameObject> m_Root;
    pf::Handle<pf::UIImage> m_SliderImg;
    pf::Handle<pf::UIImage> m_SliderBaseImg;
    pf::Handle<pf::RectTransform> m_ValidArea;
    ISliderCtrlValueContainer m_Target;
    int32_t m_ValID = 0;
    pf::Handle<pf::Text> m_LogText;
    std::string m_LogFormat = "x{0:F2}";
    float m_LogScale = 1.f;  // the label shows value × this (a frequency as a share of its maximum)
    float m_MinV = 0.f;
    float m_MidV = 1.f;
    float m_MaxV = 2.f;
    float m_UnitLower = 0.05f;
    float m_UnitUpper = 0.05f;
    bool m_isSnap = false;
    bool m_UseOutputTween = false;

    static constexpr float ANIM_DUR = 0.2f;

    float valToAmount(float v) const;
    float amountToVal(float a) const;
    void moveSlider(float amt, bool isAnim);
    float fillAmount() const;
    const std::string& labelText() const;

    void ResetToDefault() override;
    void OnFirstTchBeginDrag(PointerData& p) override;
    void OnFirstTchDrag(PointerData& p, bool isBegin) override;
    void OnFirstTchEndDrag(PointerData&) override {}
    void OnFirstTchCancelDrag(PointerData& p) override;
    void OnFirstTchUpInside(PointerData& p) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnEnableUI() override;
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override {}

private:
    float touchAmount(pf::Vec2 screenPos) const;
    void SliderFillAmt(float amount);
    void writeValue(float v);
    void updateLabel(float v);
    ICellSliderCtrlValue* target() const { return _target.Get(); }

    ISliderCtrlValueContainer _target;
    pf::Handle<pf::RectTransform> _rectTra;
    float _amtWhenDragStart = 0.f;
    float _preAmt = 0.f;
    float preLog = -1234.f;
};

class UICellToggle : public UIChildH,
                     public IResetToDefault,
                     public IFirstTchDragHandler,
                     public IFirstTchUpInsideHandler {
public:
    pf::Handle<pf::GameObject> m_Root;
    pf::Handle<pf::Graphic> m_ToggleThumb;  // any graphic: the knob is a rounded shape
    pf::Handle<pf::RectTransform> m_BaseRectTra;
    pf::Handle<pf::RectTransform> m_ValidArea;
    IToggleCtrlValueContainer m_Target;
    int32_t m_ValID = 0;

    static constexpr float THUMB_W = 0.6f;
    static constexpr float BLANK_W = 1.f - THUMB_W;
    static constexpr float QUICK_TAP = 0.4f;

    void ChangeFig(bool val) { knobTo(val ? 1.f : 0.f); }
    void setVal(bool val);
    float knobAmount() const { return _knob; }

    void ResetToDefault() override;
    void OnFirstTchBeginDrag(PointerData& p) override;
    void OnFirstTchDrag(PointerData& p, bool isBegin) override;
    void OnFirstTchEndDrag(PointerData& p) override;
    void OnFirstTchCancelDrag(PointerData& p) override;
    void OnFirstTchUpInside(PointerData& p) override;

    // Called whenever the knob moves (the scene recolours the track); may be empty.
    void (*m_OnKnob)(UICellToggle&, float) = nullptr;

protected:
    void Awake() override;
    void OnEnableUI() override;
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override {}

private:
    float touchAmount(pf::Vec2 screenPos) const;
    void knobTo(float t);
    void showCurrent();
    void decide(PointerData& p);
    ICellToggleCtrlValue* target() const { return _target.Get(); }

    IToggleCtrlValueContainer _target;
    pf::Handle<pf::RectTransform> _thumbTra;
    float _knob = 0.f;
};

// Whether a screen point lies inside `area` (its local rectangle, measured from the pivot, within
// half its size on both axes). No area: false.
bool InsideValidArea(const pf::RectTransform* area, pf::Vec2 screenPos);
