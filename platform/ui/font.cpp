#include "platform/ui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace pf {

struct Font::Impl {
    FT_Library lib = nullptr;
};

namespace {

constexpr const char* kDefaultFaces[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
};

std::unique_ptr<Font>& DefaultSlot() {
    static std::unique_ptr<Font> font;
    return font;
}
bool& DefaultTried() {
    static bool tried = false;
    return tried;
}

FT_Face AsFace(void* f) { return static_cast<FT_Face>(f); }

uint64_t Key(uint32_t cp, int px) { return (static_cast<uint64_t>(cp) << 16) | static_cast<uint16_t>(px); }

}  // namespace

Font::Font(int atlasSize) : _impl(std::make_unique<Impl>()), _atlas(atlasSize, atlasSize) {}

Font::~Font() {
    for (void* f : _faces) FT_Done_Face(AsFace(f));
    if (_impl && _impl->lib) FT_Done_FreeType(_impl->lib);
}

std::unique_ptr<Font> Font::Load(const std::vector<std::string>& facePaths, int atlasSize) {
    std::unique_ptr<Font> font(new Font(atlasSize));
    if (FT_Init_FreeType(&font->_impl->lib) != 0) return nullptr;
    for (const std::string& path : facePaths) {
        FT_Face face = nullptr;
        if (FT_New_Face(font->_impl->lib, path.c_str(), 0, &face) != 0) continue;
        if (!face->charmap || !FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            continue;
        }
        font->_faces.push_back(face);
        font->_faceSize.push_back(0);
    }
    if (font->_faces.empty()) return nullptr;
    return font;
}

Font* Font::Default() {
    if (!DefaultTried()) {
        DefaultTried() = true;
        DefaultSlot() = Load({kDefaultFaces[0], kDefaultFaces[1]});
    }
    return DefaultSlot().get();
}

void Font::ReleaseDefault() {
    DefaultSlot().reset();
    DefaultTried() = false;
}

bool Font::SetSize(int face, int pixelSize) {
    if (_faceSize[face] == pixelSize) return true;
    if (FT_Set_Pixel_Sizes(AsFace(_faces[face]), 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    _faceSize[face] = pixelSize;
    return true;
}

FontLineMetrics Font::Metrics(int pixelSize) {
    pixelSize = std::max(1, pixelSize);
    auto it = _metrics.find(pixelSize);
    if (it != _metrics.end()) return it->second;
    FontLineMetrics m;
    if (SetSize(0, pixelSize)) {
        const FT_Size_Metrics& sm = AsFace(_faces[0])->size->metrics;
        m.ascender = static_cast<float>(sm.ascender) / 64.f;
        m.descender = static_cast<float>(sm.descender) / 64.f;
        m.lineHeight = static_cast<float>(sm.height) / 64.f;
    } else {
        m = {pixelSize * 0.8f, -pixelSize * 0.2f, pixelSize * 1.2f};
    }
    _metrics.emplace(pixelSize, m);
    return m;
}

int Font::FaceFor(uint32_t codepoint) {
    for (size_t i = 0; i < _faces.size(); ++i) {
        if (FT_Get_Char_Index(AsFace(_faces[i]), codepoint) != 0) return static_cast<int>(i);
    }
    return -1;
}

bool Font::Rasterise(uint32_t codepoint, int pixelSize, GlyphInfo& g) {
    g = GlyphInfo{};
    int face = FaceFor(codepoint);
    FT_UInt index = 0;
    if (face < 0) {
        g.missing = true;
        face = 0;  // glyph 0 of the primary face: the "missing" box
    } else {
        index = FT_Get_Char_Index(AsFace(_faces[face]), codepoint);
    }
    if (!SetSize(face, pixelSize)) return true;
    FT_Face f = AsFace(_faces[face]);
    if (FT_Load_Glyph(f, index, FT_LOAD_RENDER) != 0) return true;
    const FT_GlyphSlot slot = f->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.advance = static_cast<float>(slot->advance.x) / 64.f;
    g.bearingX = slot->bitmap_left;
    g.bearingY = slot->bitmap_top;
    if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return true;  // a blank
    int x = 0, y = 0;
    if (!_atlas.Allocate(static_cast<int>(bm.width), static_cast<int>(bm.rows), x, y)) return false;
    _atlas.Write(x, y, static_cast<int>(bm.width), static_cast<int>(bm.rows), bm.buffer, bm.pitch);
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    const float iw = 1.f / static_cast<float>(_atlas.width()), ih = 1.f / static_cast<float>(_atlas.height());
    g.uv = {x * iw, (y + g.height) * ih, g.width * iw, -g.height * ih};
    return true;
}

const GlyphInfo* Font::Glyph(uint32_t codepoint, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 0xFFFF);
    const uint64_t key = Key(codepoint, pixelSize);
    auto it = _glyphs.find(key);
    if (it != _glyphs.end()) return &it->second;
    GlyphInfo g;
    if (!Rasterise(codepoint, pixelSize, g)) {
        // Full: start the atlas over. Labels see the new generation and lay themselves out again.
        _atlas.Clear();
        _glyphs.clear();
        if (!Rasterise(codepoint, pixelSize, g)) g.width = g.height = 0;  // larger than the atlas
    }
    return &_glyphs.emplace(key, g).first->second;
}

}  // namespace pf
