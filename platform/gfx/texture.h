#pragma once
// Texture: a 2D GL texture with its size and format. Textures are shared (std::shared_ptr):
// a material that uses one keeps it alive. Loading fails quietly (nullptr); White() is the
// known state a material binds when a texture parameter is missing or null.
// Owned GL names die with the device that made them; a texture outliving it becomes inert.
#include "platform/gfx/image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pf {

enum class TextureFormat { RGBA8, SRGB8_A8, RGBA16F };
enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

struct TextureOptions {
    TextureFormat format = TextureFormat::RGBA8;  // SRGB8_A8: sampling returns linear values
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;
    bool mipmaps = false;
};

class Texture {
public:
    static std::shared_ptr<Texture> FromImage(const Image& img, const TextureOptions& opt = {});
    // Rows top first, as decoded images are; the texture's v = 1 is the top row.
    static std::shared_ptr<Texture> FromRGBA8(int w, int h, const uint8_t* rgba,
                                              const TextureOptions& opt = {});
    static std::shared_ptr<Texture> LoadFile(const std::string& path, const TextureOptions& opt = {});
    // Storage without contents (render targets).
    static std::shared_ptr<Texture> CreateEmpty(int w, int h, TextureFormat format, FilterMode filter);
    static const std::shared_ptr<Texture>& White();

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return _w; }
    int height() const { return _h; }
    TextureFormat format() const { return _format; }
    FilterMode filter() const { return _filter; }
    void SetFilter(FilterMode f);
    void SetWrap(WrapMode w);
    uint32_t glName() const { return _tex; }

private:
    Texture() = default;
    uint32_t _tex = 0;
    uint32_t _generation = 0;
    int _w = 0, _h = 0;
    TextureFormat _format = TextureFormat::RGBA8;
    FilterMode _filter = FilterMode::Bilinear;
    bool _mipmaps = false;
};

}  // namespace pf
