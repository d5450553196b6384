#pragma once
// What the pipeline needs of one camera for one frame, in plain values (no scene types), so
// render passes and tests can make one without a scene. Matrices follow GL: the camera looks
// down its local -z, clip space is -1..1 in x, y and z.
#include "platform/base/types.h"

#include <string>

namespace pf {

struct CameraData {
    std::string name = "Camera";
    int instanceId = 0;
    Mat4 view{1};                                 // world → camera
    Mat4 projection{1};                           // camera → clip
    Mat4 cameraToWorld{1};                        // inverse of view
    Rgba backgroundColor{0.5f, 0.5f, 0.5f, 1.f};  // as authored (display colour)
    float fieldOfView = 60.f;
    bool postProcessing = true;
};

}  // namespace pf
