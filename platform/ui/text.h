#pragma once
// Text: a label drawn from a font's glyph atlas. The layout (line breaks, alignment, truncation)
// is computed when the text, the font, the size, the rect or the canvas scale changes, or when
// the font's atlas started over; otherwise the cached glyph quads are reused every frame.
//
// fontSize is in canvas units; glyphs are rasterised at fontSize × the canvas scale factor pixels,
// so labels stay sharp on every screen. Without a font (no font files) a label draws nothing.
#include "platform/ui/graphic.h"
#include "platform/ui/text_layout.h"

#include <string>

namespace pf {

class Font;

class Text : public Graphic {
public:
    const std::string& text() const { return _text; }
    void SetText(std::string s);
    Font* font() const { return _font; }
    void SetFont(Font* f);  // null: the default font
    float fontSize() const { return _fontSize; }
    void SetFontSize(float s);
    TextAnchor alignment() const { return _alignment; }
    void SetAlignment(TextAnchor a);
    HorizontalWrapMode horizontalOverflow() const { return _hwrap; }
    void SetHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const { return _vwrap; }
    void SetVerticalOverflow(VerticalWrapMode m);
    float lineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float s);
    // Best fit: a text that does not fit its rect at fontSize (a word wider than the rect, more
    // lines than it holds) is set smaller, down to this size in canvas units. 0: never shrinks.
    float minFontSize() const { return _minFontSize; }
    void SetMinFontSize(float s);

    // Size the text would take unwrapped, in canvas units.
    float preferredWidth();
    float preferredHeight();
    // Lines shown after wrapping and truncation.
    int lineCount();
    // The text fits its rect (at the size it shrank to): nothing cut, no word broken inside.
    bool fits();
    // The size it is drawn at, in canvas units.
    float shownFontSize();
    // How many times the layout was computed (lets tests see that an unchanged label is cached).
    int layoutCount() const { return _layoutCount; }

    UITexRef texture() const override { return {UITexKind::GlyphAtlas, nullptr}; }
    void PopulateMesh(UIMeshBuilder& mb) override;

private:
    void EnsureLayout();

    std::string _text;
    Font* _font = nullptr;
    float _fontSize = 28.f;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode _hwrap = HorizontalWrapMode::Wrap;
    VerticalWrapMode _vwrap = VerticalWrapMode::Truncate;
    float _lineSpacing = 1.f;
    float _minFontSize = 0.f;

    TextLayout _layout;
    bool _dirty = true;
    Vec2 _layoutExtents{-1, -1};
    float _layoutScale = 0;
    Font* _layoutFont = nullptr;
    std::string_view _layoutLocale;
    int _layoutCount = 0;
};

}  // namespace pf
