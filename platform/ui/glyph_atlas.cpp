/*
 * Packs glyph bitmaps left to right into shelves of a fixed pixel array and tracks which rows
 * changed. A caller reserves a spot with Allocate, copies pixels there with Write, and the
 * uploader collects the changed rows through TakeDirtyRows.
 */
#include "platform/ui/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace pf {

GlyphAtlas::GlyphAtlas(int width, int height)
    : _w(width), _h(height), _pixels(static_cast<size_t>(width) * height, 0), _dirtyY0(0), _dirtyY1(height) {}

bool GlyphAtlas::Allocate(int w, int h, int& outX, int& outY) {
    const int gw = w + 1, gh = h + 1;
    if (gw > _w || gh > _h) return false;
    // The next shelf starts below the tallest entry of this one, so shelves cannot overlap.
    if (_shelfX + gw > _w) {
        _shelfY += _shelfH;
        _shelfX = 0;
        _shelfH = 0;
    }
    if (_shelfY + gh > _h) return false;
    outX = _shelfX;
    outY = _shelfY;
    _shelfX += gw;
    _shelfH = std::max(_shelfH, gh);
    return true;
}

void GlyphAtlas::Write(int x, int y, int w, int h, const uint8_t* src, int pitch) {
    for (int r = 0; r < h; ++r) {
        std::memcpy(&_pixels[static_cast<size_t>(y + r) * _w + x], src + static_cast<ptrdiff_t>(r) * pitch,
                    static_cast<size_t>(w));
    }
    ++_version;
    _dirtyY0 = std::min(_dirtyY0, y);
    _dirtyY1 = std::max(_dirtyY1, y + h);
}

void GlyphAtlas::Clear() {
    std::fill(_pixels.begin(), _pixels.end(), 0);
    _shelfX = _shelfY = _shelfH = 0;
    ++_version;
    ++_generation;
    _dirtyY0 = 0;
    _dirtyY1 = _h;
}

void GlyphAtlas::TakeDirtyRows(int& y0, int& y1) {
    y0 = _dirtyY0;
    y1 = _dirtyY1;
    // An inverted range means empty: the min and max in Write then adopt the next written rows
    // unchanged.
    _dirtyY0 = _h;
    _dirtyY1 = 0;
}

}  // namespace pf
