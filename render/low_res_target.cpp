/*
 * Keeps one RGBA16F texture between calls and replaces it only when the wanted size changes.
 */
#include "render/low_res_target.h"

#include "platform/gfx/command_buffer.h"
#include "platform/gfx/render_target.h"

#include <algorithm>

bool LowResTarget::Ensure(pf::CommandBuffer& cmd, pf::Vec2Int scene, int downscale) {
    const int d = std::max(downscale, 1);
    // Integer division rounds down, so 1080 x 2401 at 4 gives 270 x 600; the floor of 1 keeps a
    // tiny scene from asking for a zero side.
    const pf::Vec2Int want{std::max(1, scene.x / d), std::max(1, scene.y / d)};
    if (_rt && want == _size) return true;
    Release();
    if (scene.x <= 0 || scene.y <= 0) return false;
    _rt = pf::RenderTexture::Create(
        pf::RenderTargetDesc{want.x, want.y, pf::TextureFormat::RGBA16F, false, pf::FilterMode::Bilinear});
    if (!_rt) return false;
    _size = want;
    cmd.SetRenderTarget(pf::RenderTargetId::Of(_rt));
    cmd.ClearRenderTarget(pf::Rgba(0.f, 0.f, 0.f, 0.f));
    return true;
}

void LowResTarget::Release() {
    _rt.reset();
    _size = {0, 0};
}
