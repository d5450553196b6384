#pragma once
// UIPreDraw: makes hidden menu pages draw once, nearly invisible, soon after the scene starts,
// so that the first time a user opens one nothing is built, laid out or compiled on the spot
// (text, icons, masks, the blur behind it).
//
// Two frames after it starts, every target whose own opacity is exactly 0 gets PRE_DRAW_ALPHA;
// after the next rendered frame those get 0 again. The pages therefore count as shown for that
// frame: their OnShowed / OnHided hooks run once each. A target whose opacity someone else changed
// in between (a page being opened) is left as it is, and a pre-draw cut short by destruction still
// puts its targets back. Main thread only.
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/task.h"

#include <vector>

class CanvasGroupH;

class UIPreDraw : public pf::Component {
public:
    static constexpr float PRE_DRAW_ALPHA = 0.05f;
    // Frames waited at most for one that renders (the draw quality may render every n-th).
    static constexpr int MAX_WAIT_FOR_RENDER = 8;

    std::vector<pf::Handle<CanvasGroupH>> m_Targets;

    // Targets drawn so far (each at most once), and whether the pre-draw is over.
    int preDrawn() const { return _preDrawn; }
    bool done() const { return _done; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    pf::Task preDraw();
    void restore();

    std::vector<pf::Handle<CanvasGroupH>> _shown;
    int _preDrawn = 0;
    bool _done = false;
};
