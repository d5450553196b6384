#pragma once
// Lays out a UTF-8 label inside a box: shaping (kerning) by the font, line breaks at '\n' and at
// the break opportunities of the label's language (line_breaks.h), alignment on nine anchors,
// vertical truncation, and optionally shrinking to fit: a label that would need a word broken
// inside, or more lines than its box holds, is set in a smaller size down to a minimum.
// Works in pixels with y up and the origin at the box's bottom-left; the caller scales to its units.
#include "platform/base/types.h"
#include "platform/ui/font.h"

#include <string_view>
#include <vector>

namespace pf {

enum class TextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
enum class HorizontalWrapMode : uint8_t { Wrap, Overflow };
enum class VerticalWrapMode : uint8_t { Truncate, Overflow };

struct TextSettings {
    int pixelSize = 24;
    int minPixelSize = 0;  // > 0 and < pixelSize: shrink down to this size until the text fits
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.f;
    Vec2 extents{0, 0};              // box size in pixels
    std::string_view locale = "en";  // language tag: line-break rules and shaping
};

struct GlyphQuad {
    Rect pos;  // pixels, box-relative
    Rect uv;   // atlas
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    int lineCount = 0;            // lines kept after truncation
    std::vector<int> lineStarts;  // per kept line: the index of its first code point
    Vec2 preferredSize{0, 0};     // size the text would take unwrapped and untruncated
    uint64_t atlasGeneration = 0;
    int pixelSize = 0;  // the size used (smaller than asked when it shrank to fit)
    // The text fits its box at that size: no line wider than the box, no word broken inside,
    // every line within the box's height.
    bool fits = true;
};

void LayoutText(Font& font, std::string_view utf8, const TextSettings& settings, TextLayout& out);

}  // namespace pf
