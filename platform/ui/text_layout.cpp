#include "platform/ui/text_layout.h"

#include "platform/ui/utf8.h"

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

struct Line {
    size_t begin = 0, end = 0;  // code point range, trailing spaces excluded
    float width = 0;
};

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

// Scratch buffers reused between layouts (main thread only).
std::vector<uint32_t>& Codepoints() {
    static std::vector<uint32_t> v;
    return v;
}
std::vector<float>& Advances() {
    static std::vector<float> v;
    return v;
}
std::vector<Line>& Lines() {
    static std::vector<Line> v;
    return v;
}

float RangeWidth(const std::vector<float>& adv, size_t b, size_t e) {
    float w = 0;
    for (size_t i = b; i < e; ++i) w += adv[i];
    return w;
}

void PushLine(std::vector<Line>& lines, const std::vector<uint32_t>& cps, const std::vector<float>& adv,
              size_t b, size_t e) {
    size_t te = e;
    while (te > b && IsSpace(cps[te - 1])) --te;
    lines.push_back({b, te, RangeWidth(adv, b, te)});
}

void BreakLines(const std::vector<uint32_t>& cps, const std::vector<float>& adv, bool wrap, float maxW,
                std::vector<Line>& lines) {
    lines.clear();
    size_t lineStart = 0;
    size_t lastBreak = 0;  // index where the line may restart, 0 = none yet
    float width = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        const uint32_t cp = cps[i];
        if (cp == '\n') {
            PushLine(lines, cps, adv, lineStart, i);
            lineStart = i + 1;
            lastBreak = 0;
            width = 0;
            continue;
        }
        if (IsCjkBreakable(cp) && i > lineStart) lastBreak = i;
        if (wrap && !IsSpace(cp) && width + adv[i] > maxW && i > lineStart) {
            size_t restart = lastBreak > lineStart ? lastBreak : i;
            PushLine(lines, cps, adv, lineStart, restart);
            lineStart = restart;
            while (lineStart < i && IsSpace(cps[lineStart])) ++lineStart;
            lastBreak = 0;
            width = RangeWidth(adv, lineStart, i);
        }
        width += adv[i];
        if (IsSpace(cp) || IsCjkBreakable(cp)) lastBreak = i + 1;
    }
    PushLine(lines, cps, adv, lineStart, cps.size());
}

}  // namespace

bool IsCjkBreakable(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x303F) ||  // radicals, CJK symbols and punctuation
           (cp >= 0x3040 && cp <= 0x30FF) ||  // hiragana, katakana
           (cp >= 0x3100 && cp <= 0x31FF) ||  // bopomofo, kana extensions
           (cp >= 0x3400 && cp <= 0x4DBF) ||  // CJK extension A
           (cp >= 0x4E00 && cp <= 0x9FFF) ||  // CJK unified ideographs
           (cp >= 0xAC00 && cp <= 0xD7AF) ||  // Hangul syllables
           (cp >= 0xF900 && cp <= 0xFAFF) ||  // compatibility ideographs
           (cp >= 0xFF00 && cp <= 0xFFEF) ||  // full-width forms
           (cp >= 0x20000 && cp <= 0x2FFFF);
}

void LayoutText(Font& font, std::string_view utf8, const TextSettings& st, TextLayout& out) {
    out.quads.clear();
    out.lineCount = 0;
    out.preferredSize = {0, 0};
    const int px = std::max(1, st.pixelSize);

    auto& cps = Codepoints();
    auto& adv = Advances();
    auto& lines = Lines();
    cps.clear();
    adv.clear();
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = NextCodepoint(utf8, i);
        if (cp == '\r') continue;
        cps.push_back(cp);
    }
    const uint64_t gen0 = font.atlasGeneration();
    for (uint32_t cp : cps) adv.push_back(cp == '\n' ? 0.f : font.Glyph(cp, px)->advance);
    if (font.atlasGeneration() != gen0) {
        for (uint32_t cp : cps) {
            if (cp != '\n') font.Glyph(cp, px);
        }
    }
    // (Looking glyphs up may start the atlas over; if that happened, the glyphs looked up
    // before it are rasterised again here. A label larger than a whole atlas loses glyphs.)
    const FontLineMetrics m = font.Metrics(px);
    const float lineH = m.lineHeight * st.lineSpacing;

    BreakLines(cps, adv, false, 0, lines);
    float natural = 0;
    for (const Line& l : lines) natural = std::max(natural, l.width);
    out.preferredSize = {std::ceil(natural), lineH * static_cast<float>(lines.size())};

    const bool wrap = st.horizontalOverflow == HorizontalWrapMode::Wrap;
    if (wrap) BreakLines(cps, adv, true, st.extents.x, lines);

    size_t keep = lines.size();
    if (st.verticalOverflow == VerticalWrapMode::Truncate) {
        // Keep only lines that fit completely (half a pixel of slack for rounding).
        keep = 0;
        while (keep < lines.size() && lineH * static_cast<float>(keep + 1) <= st.extents.y + 0.5f) ++keep;
    }
    out.lineCount = static_cast<int>(keep);
    const float total = lineH * static_cast<float>(keep);

    const int a = static_cast<int>(st.alignment);
    const int col = a % 3, row = a / 3;
    float top = st.extents.y;                              // upper
    if (row == 1) top = (st.extents.y + total) * 0.5f;      // middle
    else if (row == 2) top = total;                         // lower
    // The first line's box starts at `top`; its baseline sits one ascender below, with the
    // extra line spacing shared above and below the glyphs.
    const float pad = (lineH - (m.ascender - m.descender)) * 0.5f;

    for (size_t li = 0; li < keep; ++li) {
        const Line& l = lines[li];
        float x = 0;
        if (col == 1) x = (st.extents.x - l.width) * 0.5f;
        else if (col == 2) x = st.extents.x - l.width;
        x = std::round(x);
        const float baseline = std::round(top - lineH * static_cast<float>(li) - pad - m.ascender);
        for (size_t i = l.begin; i < l.end; ++i) {
            const GlyphInfo* g = font.Glyph(cps[i], px);
            if (g->width > 0 && g->height > 0) {
                Rect pos{x + static_cast<float>(g->bearingX), baseline + static_cast<float>(g->bearingY - g->height),
                         static_cast<float>(g->width), static_cast<float>(g->height)};
                out.quads.push_back({pos, g->uv});
            }
            x += g->advance;
        }
    }
    out.atlasGeneration = font.atlasGeneration();
}

}  // namespace pf
