#pragma once
// The scene camera: a component whose transform places the eye. The renderer clears to
// backgroundColor and projects with a vertical field of view in degrees. One camera is "main"
// (the first enabled one, or the one set explicitly); nothing holds it past its destruction.
#include "platform/base/types.h"
#include "platform/scene/component.h"

namespace pf {

class Camera : public Component {
public:
    float fieldOfView() const { return _fov; }
    void SetFieldOfView(float deg) { _fov = deg; }
    Rgba backgroundColor() const { return _bg; }
    void SetBackgroundColor(Rgba c) { _bg = c; }
    float nearClip() const { return _near; }
    float farClip() const { return _far; }
    void SetClipPlanes(float n, float f) { _near = n; _far = f; }
    // Stopping a camera (a full-screen menu covers it) skips its scene drawing; the UI still draws.
    bool rendering() const { return _rendering; }
    void SetRendering(bool on) { _rendering = on; }

    static Camera* main();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float _fov = 60.f;
    float _near = 0.3f;
    float _far = 1000.f;
    Rgba _bg{0.5f, 0.5f, 0.5f, 1.f};
    bool _rendering = true;
};

}  // namespace pf
