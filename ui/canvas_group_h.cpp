/*
 * Turns local canvas-group alphas into inherited ones and tells listeners about the changes. A
 * change report or an enable leads to Recompute, which multiplies the parent's stored value by
 * this node's own alpha, so parents must be recomputed before their children.
 */
#include "ui/canvas_group_h.h"

#include "platform/scene/game_object.h"
#include "platform/ui/ui_tweens.h"

#include <vector>

pf::CanvasGroup* CanvasGroupH::cg() {
    if (pf::CanvasGroup* g = _cg.Get()) return g;
    pf::CanvasGroup* g = gameObject()->GetComponent<pf::CanvasGroup>();
    if (!g) {
        // Adding the group reports a change to this node before we hold it; skip that report.
        _resolvingCg = true;
        g = gameObject()->AddComponent<pf::CanvasGroup>();
        _resolvingCg = false;
    }
    _cg = pf::Handle<pf::CanvasGroup>(g);
    return g;
}

void CanvasGroupH::Awake() {
    pf::Transform* up = transform()->parent();
    // The search starts at the parent object, since starting here would find this node itself.
    _parent = pf::Handle<CanvasGroupH>(up ? up->gameObject()->GetComponentInParent<CanvasGroupH>(true) : nullptr);
}

void CanvasGroupH::OnDestroy() {
    evtShow.Reset();
    evtAlphaChenged.Reset();
    // The group goes with the node, even if it was already on the object.
    if (pf::CanvasGroup* g = _cg.Get()) pf::Object::Destroy(g);
    _cg = {};
}

pf::tw::Tween CanvasGroupH::DOFade(float endValue, float duration) { return pf::DOFade(cg(), endValue, duration); }

void CanvasGroupH::Recompute() {
    if (_resolvingCg) return;
    const float old = _inheritedAlpha;
    CanvasGroupH* parent = _parent.Get();
    const float p = parent ? parent->InheritedAlpha() : 1.f;
    const float now = p * cg()->alpha();
    _inheritedAlpha = now;
    // The new value is stored before this point, so listeners already read it. With a parent at
    // 0.5, an own alpha going 0 to 0.8 raises 0.4 and then show; going on to 1 raises only 0.5.
    if (now == old) return;
    evtAlphaChenged.Invoke(now);
    if (old == 0.f) evtShow.Invoke(true);
    else if (now == 0.f) evtShow.Invoke(false);
}

// --- CanvasGrpHRoot ----------------------------------------------------------------------------

void CanvasGrpHRoot::Awake() {
    CanvasGroupH::Awake();
    std::vector<CanvasGroupH*> nodes;
    gameObject()->GetComponentsInChildren<CanvasGroupH>(nodes, true);
    for (CanvasGroupH* n : nodes) n->gameObject()->SetActive(true);
    SetAlpha(0.f);
    SetBlocksRaycasts(false);
}

void CanvasGrpHRoot::OnEnable() {
    CanvasGroupH::OnEnable();
    SetBlocksRaycasts(true);
}

void CanvasGrpHRoot::Start() { SetAlpha(1.f); }
