#pragma once
// One-channel glyph atlas: rasterised glyph coverage packed in rows (shelves). Row 0 of the pixel
// array is the first row uploaded, i.e. texture v = 0. The atlas never grows; when a glyph does
// not fit, the owner clears it and bumps `generation`, and every label lays itself out again.
// `version` changes with every write, and the dirty row range tells the GPU side what to upload.
#include "platform/base/types.h"

#include <cstdint>
#include <vector>

namespace pf {

class GlyphAtlas {
public:
    explicit GlyphAtlas(int width = 1024, int height = 1024);

    int width() const { return _w; }
    int height() const { return _h; }
    const std::vector<uint8_t>& pixels() const { return _pixels; }
    uint64_t version() const { return _version; }
    uint64_t generation() const { return _generation; }

    // Finds room for a w x h bitmap (plus a one-pixel gutter); false when the atlas is full.
    bool Allocate(int w, int h, int& outX, int& outY);
    // Copies `rows` of `w` bytes (stride `pitch`, top row first) to (x, y).
    void Write(int x, int y, int w, int h, const uint8_t* src, int pitch);
    // Forgets every glyph; the next Allocate starts at the top again.
    void Clear();

    // Rows written since the last TakeDirtyRows; empty range (y0 >= y1) when nothing changed.
    void TakeDirtyRows(int& y0, int& y1);

private:
    int _w, _h;
    std::vector<uint8_t> _pixels;
    int _shelfX = 0, _shelfY = 0, _shelfH = 0;
    uint64_t _version = 1;
    uint64_t _generation = 1;
    int _dirtyY0, _dirtyY1;
};

}  // namespace pf
