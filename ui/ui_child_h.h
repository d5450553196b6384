#pragma once
// UIChildH: the base of every UI component that must know whether it is on screen. It turns its
// own enabling and disabling and its node's show event (CanvasGroupH) into four hooks:
//   enabled while visible   → OnEnableUI, OnShowed       enabled while invisible → OnEnableUI
//   node becomes visible    → OnShowed                   node becomes invisible  → OnHided
//   disabled while visible  → OnHided, OnDisableUI       disabled while invisible → OnDisableUI
// OnShowed and OnHided always alternate, starting with OnShowed, and nothing is called while the
// component is disabled. Subclasses implement the hooks and never replace OnEnable / OnDisable.
//
// The node is the first CanvasGroupH found walking up from the component's object (from its parent
// when _findCGrpHExcludeSelf is set), resolved on first use and cached. Without a node the
// component is misconfigured: it is counted in s_configErrors and gets no visibility hooks.
#include "platform/scene/component.h"
#include "platform/scene/object.h"

class CanvasGroupH;

class UIChildH : public pf::Component {
public:
    CanvasGroupH* CGrpH();
    bool IsShowCGH();

    // Components enabled without a node above them (a scene-building mistake).
    static inline int s_configErrors = 0;

protected:
    virtual void OnEnableUI() = 0;
    virtual void OnDisableUI() = 0;
    virtual void OnShowed() = 0;
    virtual void OnHided() = 0;

    void OnEnable() final;
    void OnDisable() final;

    bool _findCGrpHExcludeSelf = false;

private:
    void OnShowChanged(bool isShow);

    pf::Handle<CanvasGroupH> _c_;
    bool _isShow = false;
    bool _on = false;
};

// A UIChildH whose hooks do nothing; it records the node it found, for watching a tree.
class UIChildHTester : public UIChildH {
public:
    pf::Handle<CanvasGroupH> m_CanvasGroupH;

protected:
    void Awake() override;
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override {}
    void OnHided() override {}
};
