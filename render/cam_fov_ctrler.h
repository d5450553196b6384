#pragma once
// CamFovCtrler: keeps the simulation area's height exactly filling the view at the world
// origin. On every screen-size change (event 2) the camera on the same object gets the
// vertical field of view 2·atan(ViewAreaH / 2 / d), d its distance from the origin; an angle
// of 1° or less (a camera absurdly far away, or at the origin) leaves the view as it was.
// Subscribes each time it is enabled and unsubscribes only when destroyed. Main thread only.
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace pf {
class Camera;
}

class CamFovCtrler : public pf::Component {
public:
    void Fit();

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    void onScrnSizeChanged() { Fit(); }
    pf::Camera* cam();

    pf::Handle<pf::Camera> _cam;
};
