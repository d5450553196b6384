#pragma once
// A font made of FreeType faces tried in order (the first is primary, the rest fill in glyphs it
// lacks, e.g. Japanese, Chinese and Korean), with its own glyph atlas. Text is shaped by HarfBuzz
// (kerning, ligatures, marks) in runs of one face each. Glyphs are rasterised on first use per
// (face, glyph, pixel size) and cached; after that a lookup is a hash probe.
//
// Main thread only. Loading never throws: a font whose faces all fail to load is not created
// (Load returns null) and labels without a font draw nothing.
#include "platform/base/types.h"
#include "platform/ui/glyph_atlas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pf {

struct GlyphInfo {
    float advance = 0;               // pixels
    int bearingX = 0, bearingY = 0;  // pixels from the pen position to the bitmap's top-left
    int width = 0, height = 0;       // bitmap size in pixels (0 for blanks)
    Rect uv;                         // in the atlas; yMin is the glyph's bottom edge
    bool missing = false;            // no face has it: drawn as the primary face's .notdef box
};

struct FontLineMetrics {
    float ascender = 0;    // pixels above the baseline
    float descender = 0;   // pixels below it, negative
    float lineHeight = 0;  // baseline to baseline
};

// One glyph of shaped text. `cluster` is the index of the code point it belongs to; advances and
// offsets are pixels (kerning included).
struct ShapedGlyph {
    int face = 0;
    uint32_t index = 0;  // glyph index in the face
    uint32_t cluster = 0;
    float advance = 0, xOffset = 0, yOffset = 0;
};

// Which regional glyph forms of the Han characters the default font prefers. Every other script
// (Latin, Greek, Cyrillic, ...) comes from the same faces whatever is chosen.
enum class FontScript : int { Japanese, Korean, ChineseSimplified, ChineseTraditional };
inline constexpr int kFontScriptCount = 4;

class Font {
public:
    // A path may end in "#N" to take face N of a font collection (.ttc).
    static std::unique_ptr<Font> Load(const std::vector<std::string>& facePaths, int atlasSize = 1024);
    // The app's default for the selected script: a Latin sans-serif face, then the CJK face of the
    // script's region, the other CJK faces and a last resort, found through fontconfig. One font
    // per script, loaded on first use and kept; null when no font file exists.
    static Font* Default();
    // The faces Default() loads for a script, in order (fontconfig's choices, then the usual
    // Debian paths as a quiet fallback; missing files are skipped when loading).
    static std::vector<std::string> DefaultFacePaths(FontScript script);
    // Releases the default fonts (tests that check for leaks, shutdown).
    static void ReleaseDefault();
    // The script of a language name ("Japanese", "Korean", "ChineseSimplified", ...); Japanese for
    // every language without Han characters of its own.
    static FontScript ScriptOf(std::string_view language);
    // Makes Default() the font of the language's script; labels lay out again with it.
    static void SelectLanguage(std::string_view language);
    static FontScript SelectedScript();
    // The language tag ("en", "ja", "zh-Hans", "ko", ...) of the selected language, for shaping
    // and line breaking.
    static std::string_view SelectedLocale();
    static std::string_view LocaleOf(std::string_view language);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int faceCount() const { return static_cast<int>(_faces.size()); }
    FontLineMetrics Metrics(int pixelSize);
    // Never null for a loaded font. The pointer stays valid until the atlas generation changes.
    const GlyphInfo* Glyph(uint32_t codepoint, int pixelSize);
    // Index of the face that provides the code point, -1 if none.
    int FaceFor(uint32_t codepoint);
    // Shapes `cps` at `pixelSize` into `out`, in visual order (left to right). '\n' gets no glyph.
    void Shape(const std::vector<uint32_t>& cps, int pixelSize, std::string_view locale,
               std::vector<ShapedGlyph>& out);
    // The glyph of a shaped glyph; same lifetime rules as Glyph().
    const GlyphInfo* GlyphAt(int face, uint32_t index, int pixelSize);

    GlyphAtlas& atlas() { return _atlas; }
    uint64_t atlasGeneration() const { return _atlas.generation(); }

private:
    struct Impl;
    explicit Font(int atlasSize);
    bool SetSize(int face, int pixelSize);
    bool Rasterise(int face, uint32_t index, int pixelSize, GlyphInfo& out);  // false: atlas full

    std::unique_ptr<Impl> _impl;
    std::vector<void*> _faces;  // FT_Face
    std::vector<int> _faceSize;
    GlyphAtlas _atlas;
    std::unordered_map<uint64_t, GlyphInfo> _glyphs;
    std::unordered_map<int, FontLineMetrics> _metrics;
};

}  // namespace pf
