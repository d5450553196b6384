#pragma once
// UIScrnSafeAreaForLoadingScene: keeps the loading screen's content inside the vertical part of
// the safe area (clear of a notch at the top or a home bar at the bottom); its width stays the
// full screen. The loading scene has no size events of its own, so it looks at the screen size
// every frame and, when that changed, applies the platform's safe area if it differs from the one
// applied last. An unknown (zero) screen size applies nothing. Rectangles are screen pixels, origin
// bottom-left. Main thread only.
#include "platform/base/types.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace pf {
class RectTransform;
}

class UIScrnSafeAreaForLoadingScene : public pf::Component {
public:
    pf::Rect lastSafeArea() const { return _lastSafeArea; }

protected:
    void Awake() override;
    void Update() override;

private:
    void apply(int w, int h);

    pf::Handle<pf::RectTransform> _tra;
    pf::Rect _lastSafeArea{0, 0, 0, 0};
    int preW = 0;
    int preH = 0;
};
