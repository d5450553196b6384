/*
 * Passes keyword changes to the global shader state or to one material, answers a format question
 * from the current device, and swaps texture pointers; it keeps no state of its own.
 */
#include "render/shader_h.h"

#include "platform/gfx/gfx_device.h"
#include "platform/gfx/material.h"
#include "platform/gfx/render_target.h"
#include "platform/gfx/shader.h"

#include <utility>

void ShaderH::SetShaderKeyword(std::string_view keyFalse, std::string_view keyTrue, bool flag) {
    // The key going off is cleared first, so this call never has both on, even between the two
    // steps.
    pf::Shader::SetKeyword(flag ? keyFalse : keyTrue, false);
    pf::Shader::SetKeyword(flag ? keyTrue : keyFalse, true);
}

void ShaderH::SetShaderKeyword(std::string_view key, bool flag) {
    pf::Shader::SetKeyword(key, flag);
}

void ShaderH::SetMatKeyword(pf::Material* mat, std::string_view keyFalse, std::string_view keyTrue,
                            bool flag) {
    if (!mat) return;
    mat->SetKeyword(flag ? keyFalse : keyTrue, false);
    mat->SetKeyword(flag ? keyTrue : keyFalse, true);
}

void ShaderH::SetMatKeyword(pf::Material* mat, std::string_view key, bool flag) {
    if (mat) mat->SetKeyword(key, flag);
}

bool ShaderH::CanUse(pf::TextureFormat format) {
    pf::GfxDevice* dev = pf::GfxDevice::current();
    if (!dev) return false;
    // Only RGBA16F is asked of the device; other formats pass once a device exists.
    return format != pf::TextureFormat::RGBA16F || dev->SupportsFloatTargets();
}

void ShaderH::SwapRT(std::shared_ptr<pf::RenderTexture>& rt0, std::shared_ptr<pf::RenderTexture>& rt1) {
    // Only the pointers trade places; no pixels are copied.
    std::swap(rt0, rt1);
}
