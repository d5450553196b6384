/*
 * Reads a framebuffer back into a top-row-first RGBA image, from the screen or a render texture,
 * and can save the screen as a PNG.
 */
#include "platform/gfx/screenshot.h"

#include "platform/gfx/gl_api.h"
#include "platform/gfx/render_target.h"

namespace pf {

namespace {
Image ReadFramebuffer(GLuint fbo, int w, int h) {
    Image img;
    if (w <= 0 || h <= 0) return img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    // Framebuffer 0 has no colour attachments, so its back buffer is named instead.
    glReadBuffer(fbo == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    // Rows are written without padding, matching the w * h * 4 bytes allocated.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    FlipRows(img);  // GL reads bottom row first
    return img;
}
}  // namespace

Image ReadScreen(GfxDevice& device) {
    return ReadFramebuffer(device.screenFramebuffer(), device.width(), device.height());
}

Image ReadRenderTexture(const RenderTexture& rt) {
    return ReadFramebuffer(rt.framebuffer(), rt.width(), rt.height());
}

bool SaveScreenshot(GfxDevice& device, const std::string& path) {
    Image img = ReadScreen(device);
    // A zero-sized screen gives an empty image, so nothing is written and the result is false.
    return !img.empty() && SavePng(path, img);
}

}  // namespace pf
