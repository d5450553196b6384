#pragma once
// Screenshots: the pixels of the screen exactly as presented (read from the final framebuffer
// after RenderFrame and before Present), top row first. Reading a render target is for tests.
#include "platform/gfx/image.h"

#include <string>

namespace pf {

class GfxDevice;
class RenderTexture;

Image ReadScreen(GfxDevice& device);
Image ReadRenderTexture(const RenderTexture& rt);  // 8-bit, values clamped to 0..1
bool SaveScreenshot(GfxDevice& device, const std::string& path);

}  // namespace pf
