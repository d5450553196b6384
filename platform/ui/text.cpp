/*
 * Keeps a label's settings and turns them into glyph quads on demand. Setters only mark the layout
 * dirty; the measuring methods and PopulateMesh first call EnsureLayout, which lays out again if
 * an input changed. Layout works in screen pixels, so results are divided by the scale it was made
 * with to return to canvas units.
 */
#include "platform/ui/text.h"

#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"

#include <cmath>

namespace pf {

void Text::SetText(std::string s) {
    if (s == _text) return;
    _text = std::move(s);
    _dirty = true;
}
void Text::SetFont(Font* f) {
    _font = f;
    _dirty = true;
}
void Text::SetFontSize(float s) {
    if (s == _fontSize) return;
    _fontSize = s;
    _dirty = true;
}
void Text::SetAlignment(TextAnchor a) {
    _alignment = a;
    _dirty = true;
}
void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
    _hwrap = m;
    _dirty = true;
}
void Text::SetVerticalOverflow(VerticalWrapMode m) {
    _vwrap = m;
    _dirty = true;
}
void Text::SetLineSpacing(float s) {
    _lineSpacing = s;
    _dirty = true;
}
void Text::SetMinFontSize(float s) {
    if (s == _minFontSize) return;
    _minFontSize = s;
    _dirty = true;
}

void Text::EnsureLayout() {
    Font* f = _font ? _font : Font::Default();
    RectTransform* rt = rectTransform();
    Canvas* cv = canvas();
    const float scale = cv ? cv->scaleFactor() : 1.f;
    const Vec2 extents = rt ? rt->rect().size() : Vec2(0.f);
    if (!f) {
        _layout.quads.clear();
        _layout.lineCount = 0;
        return;
    }
    const std::string_view locale = Font::SelectedLocale();
    // The rect, scale, locale, default font and atlas can change without a setter being called, so
    // they are compared here. A new atlas generation means the cached quads' texture coordinates
    // no longer hold.
    const bool stale = _dirty || f != _layoutFont || extents != _layoutExtents || scale != _layoutScale ||
                       locale != _layoutLocale || _layout.atlasGeneration != f->atlasGeneration();
    if (!stale) return;
    TextSettings st;
    // Whole pixels, at least 1: size 28 at scale 1.5 gives 42.
    st.pixelSize = std::max(1, static_cast<int>(std::lround(_fontSize * scale)));
    if (_minFontSize > 0.f)
        st.minPixelSize = std::max(1, static_cast<int>(std::lround(_minFontSize * scale)));
    st.locale = locale;
    st.alignment = _alignment;
    st.horizontalOverflow = _hwrap;
    st.verticalOverflow = _vwrap;
    st.lineSpacing = _lineSpacing;
    st.extents = extents * scale;
    LayoutText(*f, _text, st, _layout);
    _dirty = false;
    _layoutFont = f;
    _layoutLocale = locale;
    _layoutExtents = extents;
    _layoutScale = scale;
    ++_layoutCount;
}

// 84 pixels at scale 1.5 are 56 units. The scale is 0 until a first layout, hence the guard.
float Text::preferredWidth() {
    EnsureLayout();
    return _layoutScale > 0 ? _layout.preferredSize.x / _layoutScale : 0.f;
}
float Text::preferredHeight() {
    EnsureLayout();
    return _layoutScale > 0 ? _layout.preferredSize.y / _layoutScale : 0.f;
}
int Text::lineCount() {
    EnsureLayout();
    return _layout.lineCount;
}
bool Text::fits() {
    EnsureLayout();
    return _layout.fits;
}
// Can differ slightly from fontSize through pixel rounding: 15 at scale 1.5 becomes 23 pixels,
// about 15.33 units.
float Text::shownFontSize() {
    EnsureLayout();
    return _layoutScale > 0 ? static_cast<float>(_layout.pixelSize) / _layoutScale : 0.f;
}

// Quads are measured from the rect's lower-left corner: x = 30 pixels at scale 1.5 is 20 units,
// which lands at -30 when r.x is -50. The colour is applied here, so changing it needs no new
// layout.
void Text::PopulateMesh(UIMeshBuilder& mb) {
    EnsureLayout();
    RectTransform* rt = rectTransform();
    if (!rt || _layoutScale <= 0) return;
    const Rect r = rt->rect();
    const float inv = 1.f / _layoutScale;
    for (const GlyphQuad& q : _layout.quads) {
        const Rect p{r.x + q.pos.x * inv, r.y + q.pos.y * inv, q.pos.width * inv, q.pos.height * inv};
        mb.AddRect(p, q.uv, _color);
    }
}

}  // namespace pf
