#pragma once
// CanvasGroupH: a node of a menu's visibility tree. Visibility is opacity alone: a node is shown
// while its inherited alpha (its own canvas-group alpha times the inherited alpha of the node above
// it) is not exactly 0. The node raises evtAlphaChenged with every new inherited alpha and evtShow
// when the value leaves 0 (true) or reaches it (false), in that order.
//
// Recomputation is driven by the canvas-group change report of platform/ui, which visits the
// changed object and everything below it depth first, so each node reads its parent's fresh value.
// A recomputation that changes nothing raises nothing, so extra reports are harmless; the node
// also recomputes each time it is enabled.
//
// CanvasGrpHRoot: the root of one menu tree. When created it activates every node below it (so
// all nodes and UIChildH components are created while the tree is invisible) and sets its own
// alpha to 0; just before its first frame it sets alpha 1, which delivers the first OnShowed to
// the whole tree. Main thread only; hooks run synchronously inside the alpha change.
#include "core/h_callback.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas_group.h"

class CanvasGroupH : public pf::Component, public pf::ICanvasGroupChangedHandler {
public:
    HEvent<bool> evtShow;
    HEvent<float> evtAlphaChenged;

    float InheritedAlpha() const { return _inheritedAlpha; }
    void SetInheritedAlpha(float a) { _inheritedAlpha = a; }

    // The object's canvas group: its own, or one added on first use.
    pf::CanvasGroup* cg();
    float alpha() { return cg()->alpha(); }
    void SetAlpha(float a) { cg()->SetAlpha(a); }
    bool blocksRaycasts() { return cg()->blocksRaycasts(); }
    void SetBlocksRaycasts(bool on) { cg()->SetBlocksRaycasts(on); }

    void AddEvt(const HCallback<bool>& fShow) { evtShow.Add(fShow); }
    void RemEvt(const HCallback<bool>& fShow) { evtShow.Rem(fShow); }
    void AddEvtAlpha(const HCallback<float>& fAlpha) { evtAlphaChenged.Add(fAlpha); }
    void RemEvtAlpha(const HCallback<float>& fAlpha) { evtAlphaChenged.Rem(fAlpha); }

    // A new tween of the canvas group's alpha; the caller sets id, ease, time mode and callbacks.
    pf::tw::Tween DOFade(float endValue, float duration);

    // The nearest node above this object (resolved once at creation), or null.
    CanvasGroupH* parentNode() const { return _parent.Get(); }

    void OnCanvasGroupChanged() override { Recompute(); }

protected:
    void Awake() override;
    void OnEnable() override { Recompute(); }
    void OnDestroy() override;

    void Recompute();

private:
    float _inheritedAlpha = 0.f;
    pf::Handle<CanvasGroupH> _parent;
    pf::Handle<pf::CanvasGroup> _cg;
    bool _resolvingCg = false;
};

class CanvasGrpHRoot : public CanvasGroupH {
protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
};
