#pragma once
// ShaderH: shader-keyword and render-texture helpers. The two-key forms switch between a pair
// of keywords so that exactly one of them is on. Main thread only.
#include "platform/gfx/texture.h"

#include <memory>
#include <string_view>

namespace pf {
class Material;
class RenderTexture;
}  // namespace pf

struct ShaderH {
    // Global keywords: keyTrue on and keyFalse off when flag, the other way round otherwise.
    static void SetShaderKeyword(std::string_view keyFalse, std::string_view keyTrue, bool flag);
    static void SetShaderKeyword(std::string_view key, bool flag);
    // The same on one material; a null material is ignored.
    static void SetMatKeyword(pf::Material* mat, std::string_view keyFalse, std::string_view keyTrue,
                              bool flag);
    static void SetMatKeyword(pf::Material* mat, std::string_view key, bool flag);
    // Whether the current device can render into this format (false without a device).
    static bool CanUse(pf::TextureFormat format);
    static void SwapRT(std::shared_ptr<pf::RenderTexture>& rt0, std::shared_ptr<pf::RenderTexture>& rt1);
};
