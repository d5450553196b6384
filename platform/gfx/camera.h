#pragma once
// The scene camera: a component whose transform places the eye. The renderer clears to
// backgroundColor and projects with a vertical field of view in degrees. One camera is "main"
// (the first enabled one, or the one set explicitly); nothing holds it past its destruction.
// MakeData turns it into the plain values the render pipeline draws with: the camera looks down
// its local -z, up is its local +y; its scale is ignored.
#include "platform/base/types.h"
#include "platform/gfx/camera_data.h"
#include "platform/scene/component.h"

#include <vector>

namespace pf {

class Camera : public Component {
public:
    float fieldOfView() const { return _fov; }
    void SetFieldOfView(float deg) { _fov = deg; }
    Rgba backgroundColor() const { return _bg; }
    void SetBackgroundColor(Rgba c) { _bg = c; }
    float nearClip() const { return _near; }
    float farClip() const { return _far; }
    void SetClipPlanes(float n, float f) {
        _near = n;
        _far = f;
    }
    // Stopping a camera (a full-screen menu covers it) skips its scene drawing; the UI still draws.
    bool rendering() const { return _rendering; }
    void SetRendering(bool on) { _rendering = on; }
    // Post-processing off: the scene is only scaled up to the screen.
    bool renderPostProcessing() const { return _postProcessing; }
    void SetRenderPostProcessing(bool on) { _postProcessing = on; }

    Mat4 projectionMatrix(float aspect) const;  // aspect = width / height
    CameraData MakeData(float aspect) const;

    // The explicitly set main camera while it is enabled, else the first enabled camera.
    static Camera* main();
    static void SetMain(Camera* cam);                   // nullptr: back to the first enabled one
    static void allCameras(std::vector<Camera*>& out);  // enabled cameras, in enabling order

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float _fov = 60.f;
    float _near = 0.3f;
    float _far = 1000.f;
    Rgba _bg{0.5f, 0.5f, 0.5f, 1.f};
    bool _rendering = true;
    bool _postProcessing = true;
};

// The data of every enabled, rendering camera, ready for RenderPipeline::RenderFrame.
void CollectCameraData(float aspect, std::vector<CameraData>& out);

}  // namespace pf
