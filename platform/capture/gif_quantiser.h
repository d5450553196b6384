#pragma once
// GifQuantiser: maps a clip's true-colour frames onto the clip's one palette, frame after frame,
// so that the GIF's LZW stays small. Two things make a busy fluid clip compress:
// - ordered (Bayer) dithering: a pixel whose colour did not change gets the same index again,
//   where error diffusion would scatter new noise over the whole frame each time;
// - a tolerance in time: a pixel whose true colour stayed within `tolerance` (per channel, 0-255)
//   of the colour it had when its index was last chosen keeps that index. The encoder writes
//   pixels equal to the frame before as transparent and crops to the rectangle that changed, so
//   the shading's slow drift costs nothing while beads and sparkles that move are redrawn.
// One per clip, used by one thread.
#include <cstdint>
#include <vector>

namespace pf {

class GifQuantiser {
public:
    // `argb`: `count` palette entries as 0xAARRGGBB; entries that are not opaque are never used
    // (palettegen keeps one for transparency). At least one opaque entry.
    GifQuantiser(const uint32_t* argb, int count, int tolerance);

    // From the next frame on; the encoder raises it when the clip grows too fast.
    void SetTolerance(int tolerance) { _tolerance = tolerance; }
    int tolerance() const { return _tolerance; }

    // One frame (RGBA, rows top first, all frames the same size) into palette indices.
    void Map(const uint8_t* rgba, int width, int height, uint8_t* out, int outStride);

private:
    uint8_t nearest(int r, int g, int b);

    struct Entry {
        int r, g, b;
        uint8_t index;
    };
    std::vector<Entry> _colours;
    std::vector<int16_t> _cache;  // nearest entry by 6 bits a channel; -1 until asked
    int _tolerance;
    std::vector<uint8_t> _shown;  // the index each pixel shows now
    std::vector<uint8_t> _basis;  // the true colour (RGB) it had when that index was chosen
};

}  // namespace pf
