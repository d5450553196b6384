#pragma once
// Lays out a UTF-8 label inside a box: line breaks at '\n', word wrap at spaces, and between any
// two CJK characters (those scripts have no spaces), alignment on nine anchors, vertical truncation.
// Works in pixels with y up and the origin at the box's bottom-left; the caller scales to its units.
#include "platform/base/types.h"
#include "platform/ui/font.h"

#include <string_view>
#include <vector>

namespace pf {

enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
enum class HorizontalWrapMode : uint8_t { Wrap, Overflow };
enum class VerticalWrapMode : uint8_t { Truncate, Overflow };

struct TextSettings {
    int pixelSize = 24;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.f;
    Vec2 extents{0, 0};  // box size in pixels
};

struct GlyphQuad {
    Rect pos;  // pixels, box-relative
    Rect uv;   // atlas
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    int lineCount = 0;         // lines kept after truncation
    Vec2 preferredSize{0, 0};  // size the text would take unwrapped and untruncated
    uint64_t atlasGeneration = 0;
};

// True for scripts written without spaces, where a line may break between any two characters.
bool IsCjkBreakable(uint32_t cp);

void LayoutText(Font& font, std::string_view utf8, const TextSettings& settings, TextLayout& out);

}  // namespace pf
