#pragma once
// HScrollCullingElements: on an element that may scroll out of its scroll view. While its node is
// visible it follows the view's scrolled event and the second size-changed event, and sets its own
// canvas-group alpha to 1 while its rectangle overlaps the viewport and to 0 when it does not, so
// the items out of view cost nothing to draw. Main thread only.
#include "platform/scene/object.h"
#include "ui/ui_child_h.h"

namespace pf {
class CanvasGroup;
class RectTransform;
}  // namespace pf
class HScrollRect;

class HScrollCullingElements : public UIChildH {
public:
    // The visible area; the enclosing canvas's rectangle when not set.
    pf::Handle<pf::RectTransform> m_RectViewport;
    void Cull();

protected:
    void OnEnableUI() override;
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override;

private:
    pf::Handle<HScrollRect> _scroll;
    pf::Handle<pf::CanvasGroup> _cg;
    bool _scrollSearched = false;
};
