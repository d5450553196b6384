#pragma once
// UIScrollCue: says that a scroll view holds more than it shows. At each end of the view's axis a
// cue (a fade of the panel's colour over the content and a small chevron) shows while content
// lies beyond that edge, and fades away once the view is scrolled to it; content that fits shows
// none. A cut row with nothing else to hint at it reads as the end of the list.
//
// Steps in UpdateM's late update while shown. The first step after showing sets the cues at once
// (the page's own fade brings them in); later changes fade over FADE_TIME seconds of real time.
// Main thread only.
#include "platform/base/types.h"
#include "platform/scene/object.h"
#include "ui/ui_child_h.h"

namespace pf {
class CanvasGroup;
class GameObject;
}  // namespace pf
class HScrollRect;

class UIScrollCue : public UIChildH {
public:
    static constexpr float FADE_TIME = 0.15f;
    // Content past an edge by less than this (UI units) counts as none: rounding, a settling
    // rubber band.
    static constexpr float MIN_BEYOND = 4.f;

    pf::Handle<HScrollRect> m_Scroll;
    pf::Handle<pf::CanvasGroup> m_StartCue;  // top of a vertical view, left of a horizontal one
    pf::Handle<pf::CanvasGroup> m_EndCue;    // bottom or right

    // Whether content lies beyond each edge now.
    bool moreBeforeStart() const;
    bool moreAfterEnd() const;
    void Step();

protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override;
    void OnDestroy() override;

private:
    // Content beyond the start and the end edge (UI units, ≤ 0 when none).
    pf::Vec2 beyond() const;
    bool _first = true;
};

// Adds both cues to a vertical menu view (drawn over its content) and the component that runs
// them; `fade` is the colour the content fades into at the edges.
UIScrollCue* AddScrollCues(HScrollRect* view, pf::Rgba fade);
