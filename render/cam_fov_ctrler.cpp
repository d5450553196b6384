/*
 * Sets the camera's field of view so that ViewAreaH spans it at the camera's distance from the
 * world origin.
 */
#include "render/cam_fov_ctrler.h"

#include "platform/gfx/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "screen/sc_size_m.h"

#include <cmath>

pf::Camera* CamFovCtrler::cam() {
    if (!_cam) _cam = gameObject()->GetComponent<pf::Camera>();
    return _cam.Get();
}

void CamFovCtrler::OnEnable() {
    ScSizeM::AddEventSizeChanged2(HCallback<>(this, &CamFovCtrler::onScrnSizeChanged));
    if (ScSizeM::OK) Fit();
}

void CamFovCtrler::OnDestroy() {
    ScSizeM::RemEventSizeChanged2(HCallback<>(this, &CamFovCtrler::onScrnSizeChanged));
}

void CamFovCtrler::Fit() {
    pf::Camera* c = cam();
    if (!c) return;
    const float d = glm::length(transform()->position());
    // Written as a negation so that NaN is rejected along with zero.
    if (!(d > 0.f)) return;
    // Half the height over the distance is the tangent of half the angle: height 20 at distance 10
    // gives 45, doubled to 90 degrees.
    const float fov = 2.f * std::atan((ScSizeM::ViewAreaH * 0.5f) / d) * 57.29578f;
    if (fov > 1.f) c->SetFieldOfView(fov);
}
