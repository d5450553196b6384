/*
 * Turns code points into glyph images: a font is an ordered list of FreeType faces, and a
 * character comes from the first face that has it. Glyph looks in a cache keyed by character and
 * pixel size, and on a miss renders into the shared atlas. When the atlas is full, it and the
 * cache are emptied together, so glyph pointers and texture coordinates obtained earlier stop
 * being valid. Default keeps one such font per script, loaded on first use.
 */
#include "platform/ui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace pf {

struct Font::Impl {
    FT_Library lib = nullptr;
};

namespace {

constexpr const char* kLatinFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kCjkCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kLastResort = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// Han characters are drawn differently in Japan, China, Taiwan and Korea: each script takes the
// face of its region from the CJK collection first (faces 0 JP, 1 KR, 2 SC, 3 TC), then the others
// for characters it lacks.
constexpr int kFaceOrder[kFontScriptCount][4] = {{0, 2, 3, 1}, {1, 0, 2, 3}, {2, 3, 0, 1}, {3, 2, 0, 1}};

// Row 2 of the order table, for example, gives the Latin face, then collection faces 2, 3, 0, 1,
// then the last resort.
std::vector<std::string> facesFor(FontScript script) {
    std::vector<std::string> faces{kLatinFace};
    for (const int i : kFaceOrder[static_cast<int>(script)])
        faces.push_back(std::string(kCjkCollection) + "#" + std::to_string(i));
    faces.push_back(kLastResort);
    return faces;
}

struct DefaultFonts {
    std::unique_ptr<Font> fonts[kFontScriptCount];
    // Kept apart from the pointer so that a failed load is not repeated on each call to Default.
    bool tried[kFontScriptCount] = {};
    FontScript current = FontScript::Japanese;
};

DefaultFonts& Defaults() {
    static DefaultFonts d;
    return d;
}

// "path#3" names face 3 of a font collection.
std::pair<std::string, long> splitFace(const std::string& faceName) {
    // "a.ttc#3" gives a.ttc and 3; a name with nothing or a non-digit after its last # is taken
    // whole, as face 0.
    const size_t hash = faceName.rfind('#');
    if (hash == std::string::npos || hash + 1 == faceName.size()) return {faceName, 0};
    for (size_t i = hash + 1; i < faceName.size(); ++i)
        if (faceName[i] < '0' || faceName[i] > '9') return {faceName, 0};
    return {faceName.substr(0, hash), std::stol(faceName.substr(hash + 1))};
}

FT_Face AsFace(void* f) {
    return static_cast<FT_Face>(f);
}

uint64_t Key(uint32_t cp, int px) {
    // The size takes the low 16 bits, so character 0x41 at 32 pixels is 0x410020; Glyph clamps
    // sizes to 0xFFFF to keep keys distinct.
    return (static_cast<uint64_t>(cp) << 16) | static_cast<uint16_t>(px);
}

}  // namespace

Font::Font(int atlasSize) : _impl(std::make_unique<Impl>()), _atlas(atlasSize, atlasSize) {
}

Font::~Font() {
    // Faces go before the library: FT_Done_FreeType frees the faces still open, which would leave
    // these pointers dangling.
    for (void* f : _faces) FT_Done_Face(AsFace(f));
    if (_impl && _impl->lib) FT_Done_FreeType(_impl->lib);
}

std::unique_ptr<Font> Font::Load(const std::vector<std::string>& facePaths, int atlasSize) {
    std::unique_ptr<Font> font(new Font(atlasSize));
    if (FT_Init_FreeType(&font->_impl->lib) != 0) return nullptr;
    for (const std::string& faceName : facePaths) {
        FT_Face face = nullptr;
        const auto [path, index] = splitFace(faceName);
        if (FT_New_Face(font->_impl->lib, path.c_str(), index, &face) != 0) continue;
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
    DefaultFonts& d = Defaults();
    const int s = static_cast<int>(d.current);
    if (!d.tried[s]) {
        d.tried[s] = true;
        d.fonts[s] = Load(facesFor(d.current));
    }
    return d.fonts[s].get();
}

// Pointers obtained from Default dangle after this. The chosen language stays, and the next
// Default call loads again, even after an earlier failure.
void Font::ReleaseDefault() {
    DefaultFonts& d = Defaults();
    for (int s = 0; s < kFontScriptCount; ++s) {
        d.fonts[s].reset();
        d.tried[s] = false;
    }
}

FontScript Font::ScriptOf(std::string_view language) {
    if (language == "Korean") return FontScript::Korean;
    if (language == "ChineseSimplified" || language == "Chinese") return FontScript::ChineseSimplified;
    if (language == "ChineseTraditional") return FontScript::ChineseTraditional;
    return FontScript::Japanese;
}

void Font::SelectLanguage(std::string_view language) {
    Defaults().current = ScriptOf(language);
}

FontScript Font::SelectedScript() {
    return Defaults().current;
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
        // FreeType gives these in 1/64 pixel, so 1216 becomes 19. Only face 0 is asked, so line
        // height does not vary with the fallback faces a text uses.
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

// Returns false only when the atlas has no room. A failed render returns true and leaves a blank,
// so Glyph does not empty the atlas for it.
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
    // Set before the blank check, so a space still moves the pen.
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
    // The rectangle starts at the glyph's far row and has negative height, flipping v: a 16x32
    // glyph at (64, 32) in a 256x256 atlas gets (0.25, 0.25, 0.0625, -0.125).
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
        // A glyph that does not fit even an empty atlas is cached without an image but with its
        // advance, so asking for it again does not empty the atlas again.
        if (!Rasterise(codepoint, pixelSize, g)) g.width = g.height = 0;  // larger than the atlas
    }
    return &_glyphs.emplace(key, g).first->second;
}

}  // namespace pf
