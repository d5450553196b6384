/*
 * Tracks enabled cameras by instance id and turns them into plain per-frame data. OnEnable and
 * OnDisable maintain the list, and both main() and allCameras() look ids up again through Resolve,
 * so a destroyed or inactive camera is skipped and no pointer is kept between calls.
 * CollectCameraData builds on that list and leaves out cameras whose rendering is stopped.
 */
#include "platform/gfx/camera.h"

#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <vector>

namespace pf {

namespace {
// Enabled cameras in the order they were enabled. Ids, not pointers: nothing here may dangle.
std::vector<int>& Enabled() {
    static std::vector<int> ids;
    return ids;
}
int g_mainOverride = 0;
}  // namespace

void Camera::OnEnable() {
    auto& ids = Enabled();
    // A repeated enable keeps the camera's first place in the order.
    if (std::find(ids.begin(), ids.end(), GetInstanceID()) == ids.end()) ids.push_back(GetInstanceID());
}

void Camera::OnDisable() {
    std::erase(Enabled(), GetInstanceID());
}

void Camera::SetMain(Camera* cam) {
    // The id stays set while that camera is disabled: main() falls back to the enabled list and
    // returns to it once it is enabled again.
    g_mainOverride = cam ? cam->GetInstanceID() : 0;
}

static Camera* Resolve(int id) {
    Object* o = FindObjectByInstanceId(id);
    auto* cam = dynamic_cast<Camera*>(o);
    return (cam && IsAlive(cam) && cam->isActiveAndEnabled()) ? cam : nullptr;
}

Camera* Camera::main() {
    if (g_mainOverride)
        if (Camera* c = Resolve(g_mainOverride)) return c;
    for (int id : Enabled())
        if (Camera* c = Resolve(id)) return c;
    return nullptr;
}

void Camera::allCameras(std::vector<Camera*>& out) {
    out.clear();
    for (int id : Enabled())
        if (Camera* c = Resolve(id)) out.push_back(c);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // Written as a negation so that NaN also becomes 1, like zero and negative aspects.
    if (!(aspect > 0.f)) aspect = 1.f;
    return glm::perspective(glm::radians(std::clamp(_fov, 1e-3f, 179.f)), aspect, _near, _far);
}

CameraData Camera::MakeData(float aspect) const {
    CameraData d;
    d.name = const_cast<Camera*>(this)->gameObject()->name();
    d.instanceId = GetInstanceID();
    // Scale is left out of the view: a camera's scale must not stretch the picture.
    Transform* t = const_cast<Camera*>(this)->transform();
    Mat4 camToWorld = glm::translate(Mat4(1), t->position()) * glm::mat4_cast(t->rotation());
    d.cameraToWorld = camToWorld;
    d.view = glm::inverse(camToWorld);
    d.projection = projectionMatrix(aspect);
    d.backgroundColor = _bg;
    d.fieldOfView = _fov;
    d.postProcessing = _postProcessing;
    return d;
}

void CollectCameraData(float aspect, std::vector<CameraData>& out) {
    out.clear();
    std::vector<Camera*> cams;
    Camera::allCameras(cams);
    for (Camera* c : cams)
        if (c->rendering()) out.push_back(c->MakeData(aspect));
}

}  // namespace pf
