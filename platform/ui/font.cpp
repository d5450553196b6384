/*
 * Builds a font from FreeType faces, shapes text with HarfBuzz and rasterises glyphs into an
 * atlas, keeping one default font per script. Text goes through Shape, which picks a face per code
 * point and yields glyph indices; GlyphAt then turns each face, index and pixel size into a cached
 * atlas entry. Metrics, shaping and rasterising share each face's current pixel size, so they all
 * go through SetSize before reading from it. When the atlas fills up, it and the glyph cache are
 * emptied together, which invalidates glyph pointers handed out earlier.
 */
#include "platform/ui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace pf {

struct Font::Impl {
    FT_Library lib = nullptr;
    std::vector<hb_font_t*> shapers;  // one per face, referencing it
    hb_buffer_t* buffer = nullptr;
};

namespace {

// `tried` is kept apart from the pointer so that a script whose load failed stays null instead of
// hitting the disk on every Default() call. `locale` is a view and owns nothing; LocaleOf fills it
// from string literals.
struct DefaultFonts {
    std::unique_ptr<Font> fonts[kFontScriptCount];
    bool tried[kFontScriptCount] = {};
    FontScript current = FontScript::Japanese;
    std::string_view locale = "en";
};

DefaultFonts& Defaults() {
    static DefaultFonts d;
    return d;
}

// "path#3" names face 3 of a font collection.
std::pair<std::string, long> splitFace(const std::string& faceName) {
    // The suffix counts only if it is all digits: "a.ttc#3" gives face 3, while "a#b.ttf" and
    // "a.ttc#" are kept whole as paths with face 0.
    const size_t hash = faceName.rfind('#');
    if (hash == std::string::npos || hash + 1 == faceName.size()) return {faceName, 0};
    for (size_t i = hash + 1; i < faceName.size(); ++i)
        if (faceName[i] < '0' || faceName[i] > '9') return {faceName, 0};
    return {faceName.substr(0, hash), std::stol(faceName.substr(hash + 1))};
}

FT_Face AsFace(void* f) {
    return static_cast<FT_Face>(f);
}

// Packs the face into bits 48-55, the glyph index into 16-47 and the size into 0-15. Face 1, glyph
// 5, 32 px gives 0x0001000000050020. Sizes must fit 16 bits, which GlyphAt ensures by clamping.
uint64_t Key(int face, uint32_t index, int px) {
    return (static_cast<uint64_t>(face & 0xFF) << 48) | (static_cast<uint64_t>(index & 0xFFFFFFFFu) << 16) |
           static_cast<uint16_t>(px);
}

// Each language's tag for shaping and line breaking.
constexpr std::pair<std::string_view, std::string_view> kLocales[] = {
    {"English", "en"},
    {"Japanese", "ja"},
    {"ChineseSimplified", "zh-Hans"},
    {"Chinese", "zh-Hans"},
    {"ChineseTraditional", "zh-Hant"},
    {"Korean", "ko"},
    {"Spanish", "es"},
    {"French", "fr"},
    {"German", "de"},
    {"Portuguese", "pt"},
    {"Italian", "it"},
    {"Russian", "ru"},
};

}  // namespace

Font::Font(int atlasSize) : _impl(std::make_unique<Impl>()), _atlas(atlasSize, atlasSize) {
}

Font::~Font() {
    // Order matters: each shaper holds a reference to its face, and FT_Done_FreeType destroys
    // whatever faces remain, so the library goes last.
    for (hb_font_t* h : _impl->shapers) hb_font_destroy(h);
    if (_impl->buffer) hb_buffer_destroy(_impl->buffer);
    for (void* f : _faces) FT_Done_Face(AsFace(f));
    if (_impl->lib) FT_Done_FreeType(_impl->lib);
}

std::unique_ptr<Font> Font::Load(const std::vector<std::string>& facePaths, int atlasSize) {
    std::unique_ptr<Font> font(new Font(atlasSize));
    if (FT_Init_FreeType(&font->_impl->lib) != 0) return nullptr;
    for (const std::string& faceName : facePaths) {
        FT_Face face = nullptr;
        const auto [path, index] = splitFace(faceName);
        if (FT_New_Face(font->_impl->lib, path.c_str(), index, &face) != 0) continue;
        // FaceFor looks characters up through the charmap, and SetSize asks for arbitrary pixel
        // sizes, so a face needs both a charmap and scalable outlines.
        if (!face->charmap || !FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            continue;
        }
        // _faces, _faceSize and shapers are parallel arrays and must grow together. Size 0 means
        // none set yet; callers clamp real sizes to at least 1.
        font->_faces.push_back(face);
        font->_faceSize.push_back(0);
        font->_impl->shapers.push_back(hb_ft_font_create_referenced(face));
    }
    if (font->_faces.empty()) return nullptr;
    font->_impl->buffer = hb_buffer_create();
    return font;
}

Font* Font::Default() {
    DefaultFonts& d = Defaults();
    const int s = static_cast<int>(d.current);
    if (!d.tried[s]) {
        d.tried[s] = true;
        d.fonts[s] = Load(DefaultFacePaths(d.current));
    }
    return d.fonts[s].get();
}

// Pointers obtained from Default() dangle after this. Clearing `tried` lets the next Default()
// load again.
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

std::string_view Font::LocaleOf(std::string_view language) {
    for (const auto& [name, tag] : kLocales)
        if (name == language) return tag;
    return "en";
}

// Loads nothing itself; the font is loaded when Default() is next called.
void Font::SelectLanguage(std::string_view language) {
    Defaults().current = ScriptOf(language);
    Defaults().locale = LocaleOf(language);
}

std::string_view Font::SelectedLocale() {
    return Defaults().locale;
}

FontScript Font::SelectedScript() {
    return Defaults().current;
}

bool Font::SetSize(int face, int pixelSize) {
    if (_faceSize[face] == pixelSize) return true;
    if (FT_Set_Pixel_Sizes(AsFace(_faces[face]), 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    _faceSize[face] = pixelSize;
    // HarfBuzz caches the face's scale, so without this call advances would still be those of the
    // previous size.
    hb_ft_font_changed(_impl->shapers[face]);
    return true;
}

FontLineMetrics Font::Metrics(int pixelSize) {
    pixelSize = std::max(1, pixelSize);
    auto it = _metrics.find(pixelSize);
    if (it != _metrics.end()) return it->second;
    FontLineMetrics m;
    if (SetSize(0, pixelSize)) {
        // FreeType metrics are 26.6 fixed point, 64 units to a pixel: 1184 becomes 18.5.
        const FT_Size_Metrics& sm = AsFace(_faces[0])->size->metrics;
        m.ascender = static_cast<float>(sm.ascender) / 64.f;
        m.descender = static_cast<float>(sm.descender) / 64.f;
        m.lineHeight = static_cast<float>(sm.height) / 64.f;
    } else {
        // Rough proportions when the size can't be set: 20 px gives 16, -4 and 24.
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

// False means just that the atlas has no room. Other failures return true with an empty glyph,
// which GlyphAt caches, so they are not retried on each lookup.
bool Font::Rasterise(int face, uint32_t index, int pixelSize, GlyphInfo& g) {
    g = GlyphInfo{};
    g.missing = index == 0;
    if (!SetSize(face, pixelSize)) return true;
    FT_Face f = AsFace(_faces[face]);
    if (FT_Load_Glyph(f, index, FT_LOAD_RENDER) != 0) return true;
    const FT_GlyphSlot slot = f->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // Set before the blank check so that a space still moves the pen.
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
    // Bitmap rows run downwards, so the rect starts at the bottom edge and has negative height. In
    // a 1024 atlas, a 20-row glyph at y 100 gets y 120/1024 and height -20/1024.
    g.uv = {x * iw, (y + g.height) * ih, g.width * iw, -g.height * ih};
    return true;
}

const GlyphInfo* Font::GlyphAt(int face, uint32_t index, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 0xFFFF);
    if (face < 0 || face >= faceCount()) face = 0, index = 0;
    const uint64_t key = Key(face, index, pixelSize);
    auto it = _glyphs.find(key);
    if (it != _glyphs.end()) return &it->second;
    GlyphInfo g;
    if (!Rasterise(face, index, pixelSize, g)) {
        // Full: start the atlas over. Labels see the new generation and lay themselves out again.
        _atlas.Clear();
        // Cached uvs point at atlas areas about to be reused, so they must go with the atlas
        // contents.
        _glyphs.clear();
        if (!Rasterise(face, index, pixelSize, g)) g.width = g.height = 0;  // larger than the atlas
    }
    // Map nodes don't move on rehash, so the returned pointer survives later insertions.
    return &_glyphs.emplace(key, g).first->second;
}

const GlyphInfo* Font::Glyph(uint32_t codepoint, int pixelSize) {
    const int face = FaceFor(codepoint);
    // A code point no face has is drawn as glyph 0 of the primary face: the "missing" box.
    if (face < 0) return GlyphAt(0, 0, pixelSize);
    return GlyphAt(face, FT_Get_Char_Index(AsFace(_faces[face]), codepoint), pixelSize);
}

void Font::Shape(const std::vector<uint32_t>& cps, int pixelSize, std::string_view locale,
                 std::vector<ShapedGlyph>& out) {
    out.clear();
    pixelSize = std::clamp(pixelSize, 1, 0xFFFF);
    hb_buffer_t* buf = _impl->buffer;
    const hb_language_t lang = hb_language_from_string(locale.data(), static_cast<int>(locale.size()));
    // A code point no face has goes to face 0, where it shapes to glyph 0.
    const auto faceOf = [this](uint32_t cp) { return std::max(0, FaceFor(cp)); };
    const size_t n = cps.size();
    for (size_t i = 0; i < n;) {
        if (cps[i] == '\n') {
            ++i;
            continue;
        }
        // A run: code points of one face, up to the next line break.
        const int face = faceOf(cps[i]);
        // With Latin in face 0 and Han in face 1, "ab漢c" splits into three runs: "ab", "漢" and
        // "c".
        size_t j = i + 1;
        while (j < n && cps[j] != '\n' && faceOf(cps[j]) == face) ++j;
        SetSize(face, pixelSize);
        hb_buffer_clear_contents(buf);
        // Passing the whole text with an offset gives HarfBuzz the neighbouring characters as
        // context and makes clusters index `cps` rather than the run: a run starting at 4 has
        // clusters from 4 up.
        hb_buffer_add_codepoints(buf, cps.data(), static_cast<int>(n), static_cast<unsigned>(i),
                                 static_cast<int>(j - i));
        // Clearing the buffer also dropped these properties, so they are set for each run. The
        // guess fills in just what is still unset, here the script.
        hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
        hb_buffer_set_language(buf, lang);
        hb_buffer_guess_segment_properties(buf);
        hb_shape(_impl->shapers[static_cast<size_t>(face)], buf, nullptr, 0);
        unsigned count = 0;
        // After shaping, the `codepoint` field holds a glyph index of the run's face, no longer a
        // character. Both arrays belong to the buffer and are copied out before the next run
        // clears it.
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
        for (unsigned k = 0; k < count; ++k)
            out.push_back(
                {face, info[k].codepoint, info[k].cluster, static_cast<float>(pos[k].x_advance) / 64.f,
                 static_cast<float>(pos[k].x_offset) / 64.f, static_cast<float>(pos[k].y_offset) / 64.f});
        i = j;
    }
}

}  // namespace pf
