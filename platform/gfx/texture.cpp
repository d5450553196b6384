/*
 * Creates 2D textures, empty or from 8-bit pixels, and sets their filter and wrap modes. LoadFile
 * passes through FromImage to FromRGBA8, where the upload happens, and a failure at any stage
 * comes back as nullptr. A texture remembers the device generation it was made in, and later GL
 * calls on it are skipped once that device is gone. The functions that bind a texture leave
 * GL_TEXTURE_2D unbound on the active unit, so callers must bind again afterwards.
 */
#include "platform/gfx/texture.h"

#include "platform/gfx/gl_api.h"

#include <vector>

namespace pf {

namespace {
GLenum InternalFormat(TextureFormat f) {
    switch (f) {
        case TextureFormat::SRGB8_A8:
            return GL_SRGB8_ALPHA8;
        case TextureFormat::RGBA16F:
            return GL_RGBA16F;
        default:
            return GL_RGBA8;
    }
}
}  // namespace

std::shared_ptr<Texture> Texture::CreateEmpty(int w, int h, TextureFormat format, FilterMode filter) {
    if (w <= 0 || h <= 0 || !GfxDevice::current()) return nullptr;
    std::shared_ptr<Texture> t(new Texture());
    t->_w = w;
    t->_h = h;
    t->_format = format;
    t->_generation = GlGeneration();
    glGenTextures(1, &t->_tex);
    glBindTexture(GL_TEXTURE_2D, t->_tex);
    // Storage is immutable with a single level: size and format are fixed from here on, and the
    // contents are undefined until something is drawn or uploaded.
    glTexStorage2D(GL_TEXTURE_2D, 1, InternalFormat(format), w, h);
    glBindTexture(GL_TEXTURE_2D, 0);
    t->SetWrap(WrapMode::Clamp);
    t->SetFilter(filter);
    return t;
}

std::shared_ptr<Texture> Texture::FromRGBA8(int w, int h, const uint8_t* rgba, const TextureOptions& opt) {
    if (w <= 0 || h <= 0 || !rgba || !GfxDevice::current()) return nullptr;
    if (opt.format == TextureFormat::RGBA16F) return nullptr;  // 8-bit sources only
    std::shared_ptr<Texture> t(new Texture());
    t->_w = w;
    t->_h = h;
    t->_format = opt.format;
    t->_mipmaps = opt.mipmaps;
    t->_generation = GlGeneration();
    // GL's first row is the bottom one; uploading flipped keeps v = 1 at the top of the picture.
    const size_t row = size_t(w) * 4;
    std::vector<uint8_t> flipped(row * h);
    for (int y = 0; y < h; ++y)
        std::copy(rgba + (h - 1 - y) * row, rgba + (h - y) * row, flipped.data() + y * row);
    int levels = 1;
    // Halves the longer side down to 1, rounding down. A 256x64 picture gets 9 levels; 5x3 gets 3,
    // for sides 5, 2 and 1.
    if (opt.mipmaps)
        for (int s = std::max(w, h); s > 1; s >>= 1) ++levels;
    glGenTextures(1, &t->_tex);
    glBindTexture(GL_TEXTURE_2D, t->_tex);
    glTexStorage2D(GL_TEXTURE_2D, levels, InternalFormat(opt.format), w, h);
    // Rows are packed without padding. This is context state, and a leftover alignment of 8 would
    // make GL skip 4 bytes after each row of an odd width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // Must follow the upload, since the smaller levels are computed from level 0.
    if (opt.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    t->SetWrap(opt.wrap);
    t->SetFilter(opt.filter);
    return t;
}

std::shared_ptr<Texture> Texture::FromImage(const Image& img, const TextureOptions& opt) {
    // The upload reads width * height * 4 bytes from a bare pointer, so the size has to match
    // exactly: 2x3 needs 24.
    if (img.empty() || img.rgba.size() != size_t(img.width) * img.height * 4) return nullptr;
    return FromRGBA8(img.width, img.height, img.rgba.data(), opt);
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& path, const TextureOptions& opt) {
    std::optional<Image> img = LoadImageFile(path);
    return img ? FromImage(*img, opt) : nullptr;
}

// Returns a reference to the shared slot, which is refilled after a device change; copy the
// pointer to keep one particular texture. Without a device the slot is null and the next call
// tries again.
const std::shared_ptr<Texture>& Texture::White() {
    static std::shared_ptr<Texture> white;
    static uint32_t gen = 0;
    if (!white || gen != GlGeneration()) {
        const uint8_t px[4] = {255, 255, 255, 255};
        white = FromRGBA8(1, 1, px);
        gen = GlGeneration();
    }
    return white;
}

void Texture::SetFilter(FilterMode f) {
    // Stored even when the texture's device is gone and no GL call follows.
    _filter = f;
    if (!_tex || !GlAlive(_generation)) return;
    GLint mag = f == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint min = mag;
    // Mip levels are used only for shrinking; GL accepts no mipmap mode for magnification.
    if (_mipmaps) min = f == FilterMode::Point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
    glBindTexture(GL_TEXTURE_2D, _tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture::SetWrap(WrapMode w) {
    if (!_tex || !GlAlive(_generation)) return;
    GLint m = w == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glBindTexture(GL_TEXTURE_2D, _tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, m);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, m);
    glBindTexture(GL_TEXTURE_2D, 0);
}

Texture::~Texture() {
    if (_tex && GlAlive(_generation)) glDeleteTextures(1, &_tex);
}

}  // namespace pf
