/*
 * Filters enabling, disabling and the node's show events into paired visibility hooks. OnEnable
 * reports the present state itself and then subscribes to later changes. OnShowChanged drops
 * repeats by comparing with _isShow, and OnDisable unsubscribes and closes a showing that is still
 * open.
 */
#include "ui/ui_child_h.h"

#include "platform/scene/game_object.h"
#include "ui/canvas_group_h.h"

CanvasGroupH* UIChildH::CGrpH() {
    if (CanvasGroupH* n = _c_.Get()) return n;
    pf::GameObject* start = gameObject();
    if (_findCGrpHExcludeSelf) {
        pf::Transform* up = transform()->parent();
        start = up ? up->gameObject() : nullptr;
    }
    // A failed search leaves the handle empty, so the next call searches again.
    CanvasGroupH* n = start ? start->GetComponentInParent<CanvasGroupH>(true) : nullptr;
    _c_ = pf::Handle<CanvasGroupH>(n);
    return n;
}

bool UIChildH::IsShowCGH() {
    CanvasGroupH* n = CGrpH();
    return n && n->InheritedAlpha() != 0.f;
}

void UIChildH::OnEnable() {
    OnEnableUI();
    // Set before the first report, since OnShowChanged ignores calls while _on is false.
    _on = true;
    CanvasGroupH* n = CGrpH();
    if (!n) {
        ++s_configErrors;
        return;
    }
    OnShowChanged(IsShowCGH());
    n->AddEvt(HCallback<bool>(this, &UIChildH::OnShowChanged));
}

void UIChildH::OnDisable() {
    if (CanvasGroupH* n = _c_.Get()) n->RemEvt(HCallback<bool>(this, &UIChildH::OnShowChanged));
    if (_on && _isShow) {
        _isShow = false;
        OnHided();
    }
    _on = false;
    OnDisableUI();
}

void UIChildH::OnShowChanged(bool isShow) {
    if (!_on || isShow == _isShow) return;
    _isShow = isShow;
    if (isShow) OnShowed();
    else OnHided();
}

void UIChildHTester::Awake() { m_CanvasGroupH = gameObject()->GetComponentInParent<CanvasGroupH>(true); }
