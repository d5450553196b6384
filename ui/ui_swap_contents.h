#pragma once
// Page swapping: of several pages (nodes of the visibility tree) at most one is visible; switching
// cross-fades. UISwapContents is the plain form; UISwapMenuPage also recolours a row of tab
// buttons (the visible page's tab is highlighted and cannot be pressed) and remembers the visible
// page for m_RememberPageTime seconds after its menu was hidden.
//
// swapGroup(idx, isAnim): kill every tween of the component, then either cross-fade (outgoing
// pages lose touch at once and fade to 0 after m_DelayHide over m_DurHide; the incoming page gets
// touch = m_CanTchWhile and fades to 1 after m_DelayShow over m_DurShow; a page already at its
// target gets no tween) with a completion after the longer of the two that writes the final state,
// or write the final state at once. An index matching no page hides every page. All tweens and
// delayed calls carry the component's instance id and run on real time.
#include "platform/base/types.h"
#include "platform/scene/object.h"
#include "platform/tween/ease.h"
#include "ui/ui_child_h.h"

#include <vector>

namespace pf {
class CanvasGroup;
class Graphic;
class RectTransform;
}  // namespace pf
class CanvasGroupH;

class UISwapBase : public UIChildH {
public:
    float m_DurHide = 0.2f;
    float m_DurShow = 0.25f;
    pf::tw::Ease m_EaseHide = pf::tw::Ease::OutCubic;
    pf::tw::Ease m_EaseShow = pf::tw::Ease::OutCubic;
    float m_DelayHide = 0.f;
    float m_DelayShow = 0.1f;
    bool m_CanTchWhile = false;
    int m_DefaultContentIdx = -1;
    std::vector<pf::Handle<CanvasGroupH>> m_ContentsList;

    void SetContent(int idx, bool isAnim) { swapGroup(idx, isAnim); }
    void SetContent0(bool isAnim) { swapGroup(0, isAnim); }
    void SetContent1(bool isAnim) { swapGroup(1, isAnim); }
    void SetContent2(bool isAnim) { swapGroup(2, isAnim); }
    void SetContent3(bool isAnim) { swapGroup(3, isAnim); }
    void SetContent4(bool isAnim) { swapGroup(4, isAnim); }
    void SetContent5(bool isAnim) { swapGroup(5, isAnim); }
    void SetContent6(bool isAnim) { swapGroup(6, isAnim); }

protected:
    void OnDestroy() override;
    void swapGroup(int idx, bool isAnim);
    bool InRange(int idx) const { return idx >= 0 && idx < static_cast<int>(m_ContentsList.size()); }
    int _insID() const { return GetInstanceID(); }

    // Tab hooks of the tabbed form (nothing in the plain form).
    virtual void prepareTabs() {}
    virtual void animTab(int i, bool incoming, float dur, float delay, pf::tw::Ease ease) {}
    virtual void setFigTab(int i, bool isOn) {}

private:
    void startAnim(int idx);
    void onComplete(int idx);
    void setFig(int i, bool isOn);
};

class UISwapContents : public UISwapBase {
protected:
    void Awake() override;
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override {}
    void OnHided() override {}
};

class UISwapMenuPage : public UISwapBase {
public:
    UISwapMenuPage() {
        m_DelayShow = 0.f;
        m_DefaultContentIdx = 0;
    }

    float m_RememberPageTime = 5.f;
    std::vector<pf::Handle<pf::RectTransform>> m_MenuBtns;
    pf::Rgba m_BtnColorDf{1, 1, 1, 1};
    pf::Rgba m_BtnColorHi{0.f, 148.f / 255.f, 1.f, 1.f};

protected:
    void OnDestroy() override;
    void OnEnableUI() override;
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override;

    void prepareTabs() override;
    void animTab(int i, bool incoming, float dur, float delay, pf::tw::Ease ease) override;
    void setFigTab(int i, bool isOn) override;

private:
    bool _tabsBuilt = false;
    std::vector<std::vector<pf::Handle<pf::Graphic>>> _btnGraList;
    std::vector<pf::Handle<pf::CanvasGroup>> _btnCGList;
    float _prevTime = -10000.f;
};
