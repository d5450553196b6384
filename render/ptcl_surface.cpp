/*
 * Draws the liquid in two steps around the caller's own bead drawing. BeginField makes the
 * material and both targets and leaves the cleared field bound; Composite then blurs the field
 * into the second target and blits that onto the camera. Composite records nothing while the
 * material or either target is missing, as after Release.
 */
#include "render/ptcl_surface.h"

#include "platform/gfx/command_buffer.h"
#include "platform/gfx/material.h"
#include "platform/gfx/render_target.h"
#include "platform/gfx/shader.h"

#include <algorithm>

namespace {
struct Ids {
    int params = pf::Shader::PropertyToID("_SurfaceParams");
    int behind = pf::Shader::PropertyToID("_WakeTex");
    int color = pf::Shader::PropertyToID("_SurfaceColor");
    int trailGain = pf::Shader::PropertyToID("_TrailGain");
};
const Ids& ids() {
    static const Ids s;
    return s;
}
}  // namespace

bool PtclSurface::BeginField(pf::CommandBuffer& cmd, pf::Vec2Int scene) {
    if (!_mat) {
        auto shader = pf::ShaderLibrary::Default().Find("ptcl_surface");
        if (!shader) return false;
        _mat = std::make_shared<pf::Material>(shader, "PtclSurface");
    }
    if (!_field.Ensure(cmd, scene, DOWNSCALE) || !_smooth.Ensure(cmd, scene, DOWNSCALE)) return false;
    // Ensure clears a target only when it makes one and may leave the smooth target bound, so the
    // field is bound and emptied here on every call; otherwise earlier beads would add to the new
    // sum.
    cmd.SetRenderTarget(pf::RenderTargetId::Of(_field.texture()));
    cmd.ClearRenderTarget(pf::Rgba(0.f, 0.f, 0.f, 0.f));
    return true;
}

void PtclSurface::Composite(pf::CommandBuffer& cmd, std::shared_ptr<pf::Texture> behind, float opacity,
                            pf::Vec4 color) {
    if (!_field.texture() || !_smooth.texture() || !_mat) return;
    _mat->SetVector(ids().params, pf::Vec4(EDGE_WEIGHT, EDGE_SOFTNESS, BEND, std::clamp(opacity, 0.f, 1.f)));
    _mat->SetVector(ids().color, color);
    // The null test has to come before `behind` is moved from below.
    _mat->SetFloat(ids().trailGain, behind ? 1.f : 0.f);
    _mat->SetTexture(ids().behind, std::move(behind));
    const auto smooth = pf::RenderTargetId::Of(_smooth.texture());
    cmd.Blit(pf::RenderTargetId::Of(_field.texture()), smooth, _mat.get(), SMOOTH_PASS);
    cmd.Blit(smooth, pf::RenderTargetId::CameraColor(), _mat.get(), COMPOSITE_PASS);
}

void PtclSurface::Release() {
    _field.Release();
    _smooth.Release();
    _mat.reset();
}
