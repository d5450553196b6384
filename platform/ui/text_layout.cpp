#include "platform/ui/text_layout.h"

#include "platform/ui/line_breaks.h"
#include "platform/ui/utf8.h"

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

struct Line {
    size_t begin = 0, end = 0;  // code point range, trailing spaces excluded
    float width = 0;
};

bool IsSpace(uint32_t cp) {
    return cp == ' ' || cp == '\t' || cp == 0x3000;
}

// Scratch buffers reused between layouts (main thread only).
struct Scratch {
    std::vector<uint32_t> cps;
    std::vector<ShapedGlyph> glyphs;
    std::vector<float> adv;       // per code point: its glyphs' advances
    std::vector<uint8_t> breaks;  // per code point: a line may start here
    std::vector<Line> lines;
};
Scratch& S() {
    static Scratch s;
    return s;
}

float RangeWidth(const std::vector<float>& adv, size_t b, size_t e) {
    float w = 0;
    for (size_t i = b; i < e; ++i) w += adv[i];
    return w;
}

void PushLine(Scratch& s, size_t b, size_t e) {
    size_t te = e;
    while (te > b && IsSpace(s.cps[te - 1])) --te;
    s.lines.push_back({b, te, RangeWidth(s.adv, b, te)});
}

// Fills s.lines; returns false when a word had to be broken inside because it is wider than maxW.
bool BreakLines(Scratch& s, bool wrap, float maxW) {
    s.lines.clear();
    bool whole = true;
    size_t lineStart = 0;
    size_t lastBreak = 0;  // where the line may restart, 0 = none yet
    float width = 0;
    for (size_t i = 0; i < s.cps.size(); ++i) {
        const uint32_t cp = s.cps[i];
        if (cp == '\n') {
            PushLine(s, lineStart, i);
            lineStart = i + 1;
            lastBreak = 0;
            width = 0;
            continue;
        }
        if (s.breaks[i] && i > lineStart) lastBreak = i;
        if (wrap && !IsSpace(cp) && width + s.adv[i] > maxW && i > lineStart) {
            const bool atBreak = lastBreak > lineStart;
            if (!atBreak) whole = false;
            const size_t restart = atBreak ? lastBreak : i;
            PushLine(s, lineStart, restart);
            lineStart = restart;
            while (lineStart < i && IsSpace(s.cps[lineStart])) ++lineStart;
            lastBreak = 0;
            width = RangeWidth(s.adv, lineStart, i);
        }
        width += s.adv[i];
    }
    PushLine(s, lineStart, s.cps.size());
    return whole;
}

// Shapes the text at px and fills the per-code-point advances. Looking glyphs up may start the
// atlas over; then the glyphs looked up before that are rasterised again, so every quad is valid.
void Shape(Font& font, Scratch& s, int px, std::string_view locale) {
    font.Shape(s.cps, px, locale, s.glyphs);
    s.adv.assign(s.cps.size(), 0.f);
    for (const ShapedGlyph& g : s.glyphs)
        if (g.cluster < s.adv.size()) s.adv[g.cluster] += g.advance;
}

void Rasterise(Font& font, const Scratch& s, int px) {
    const uint64_t gen0 = font.atlasGeneration();
    for (const ShapedGlyph& g : s.glyphs) font.GlyphAt(g.face, g.index, px);
    if (font.atlasGeneration() != gen0)
        for (const ShapedGlyph& g : s.glyphs) font.GlyphAt(g.face, g.index, px);
    // (A label larger than a whole atlas loses glyphs.)
}

struct Fit {
    bool fits = true;
    size_t keep = 0;
};

Fit Measure(Scratch& s, const TextSettings& st, float lineH) {
    const bool wrap = st.horizontalOverflow == HorizontalWrapMode::Wrap;
    Fit f;
    f.fits = BreakLines(s, wrap, st.extents.x);
    for (const Line& l : s.lines)
        if (l.width > st.extents.x + 0.5f) f.fits = false;
    if (lineH * static_cast<float>(s.lines.size()) > st.extents.y + 0.5f) f.fits = false;
    f.keep = s.lines.size();
    if (st.verticalOverflow == VerticalWrapMode::Truncate) {
        // Keep only lines that fit completely (half a pixel of slack for rounding).
        f.keep = 0;
        while (f.keep < s.lines.size() && lineH * static_cast<float>(f.keep + 1) <= st.extents.y + 0.5f)
            ++f.keep;
    }
    return f;
}

void Emit(Font& font, const Scratch& s, const TextSettings& st, int px, float lineH, size_t keep,
          TextLayout& out) {
    const FontLineMetrics m = font.Metrics(px);
    const float total = lineH * static_cast<float>(keep);
    const int a = static_cast<int>(st.alignment);
    const int col = a % 3, row = a / 3;
    float top = st.extents.y;  // upper
    if (row == 1)
        top = (st.extents.y + total) * 0.5f;  // middle
    else if (row == 2)
        top = total;  // lower
    // The first line's box starts at `top`; its baseline sits one ascender below, with the
    // extra line spacing shared above and below the glyphs.
    const float pad = (lineH - (m.ascender - m.descender)) * 0.5f;

    size_t gi = 0;  // glyphs come in code point order (left to right)
    for (size_t li = 0; li < keep; ++li) {
        const Line& l = s.lines[li];
        out.lineStarts.push_back(static_cast<int>(l.begin));
        float x = 0;
        if (col == 1)
            x = (st.extents.x - l.width) * 0.5f;
        else if (col == 2)
            x = st.extents.x - l.width;
        x = std::round(x);
        const float baseline = std::round(top - lineH * static_cast<float>(li) - pad - m.ascender);
        while (gi < s.glyphs.size() && s.glyphs[gi].cluster < l.begin) ++gi;
        for (; gi < s.glyphs.size() && s.glyphs[gi].cluster < l.end; ++gi) {
            const ShapedGlyph& sg = s.glyphs[gi];
            const GlyphInfo* g = font.GlyphAt(sg.face, sg.index, px);
            if (g->width > 0 && g->height > 0) {
                // Whole pixels keep the glyphs as sharp as they were rasterised.
                const float gx = std::round(x + sg.xOffset) + static_cast<float>(g->bearingX);
                const float gy =
                    baseline + std::round(sg.yOffset) + static_cast<float>(g->bearingY - g->height);
                out.quads.push_back(
                    {{gx, gy, static_cast<float>(g->width), static_cast<float>(g->height)}, g->uv});
            }
            x += sg.advance;
        }
    }
}

}  // namespace

void LayoutText(Font& font, std::string_view utf8, const TextSettings& st, TextLayout& out) {
    out.quads.clear();
    out.lineCount = 0;
    out.lineStarts.clear();
    out.preferredSize = {0, 0};
    Scratch& s = S();
    s.cps.clear();
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = NextCodepoint(utf8, i);
        if (cp == '\r') continue;
        s.cps.push_back(cp);
    }
    FindLineBreaks(s.cps, st.locale, s.breaks);

    int px = std::max(1, st.pixelSize);
    const int minPx = st.minPixelSize > 0 ? std::min(st.minPixelSize, px) : px;
    float lineH = 0;
    Fit fit;
    for (;;) {
        Shape(font, s, px, st.locale);
        lineH = font.Metrics(px).lineHeight * st.lineSpacing;
        fit = Measure(s, st, lineH);
        if (fit.fits || px <= minPx) break;
        px = std::max(minPx, px - std::max(1, px / 20));  // about 5 % a step
    }
    Rasterise(font, s, px);

    // The preferred size: the text unwrapped, at the size asked for.
    BreakLines(s, false, 0);
    float natural = 0;
    for (const Line& l : s.lines) natural = std::max(natural, l.width);
    const int asked = std::max(1, st.pixelSize);
    const float askedLineH = font.Metrics(asked).lineHeight * st.lineSpacing;
    out.preferredSize = {std::ceil(natural * static_cast<float>(asked) / static_cast<float>(px)),
                         askedLineH * static_cast<float>(s.lines.size())};
    fit = Measure(s, st, lineH);

    out.lineCount = static_cast<int>(fit.keep);
    out.pixelSize = px;
    out.fits = fit.fits;
    Emit(font, s, st, px, lineH, fit.keep, out);
    out.atlasGeneration = font.atlasGeneration();
}

}  // namespace pf
