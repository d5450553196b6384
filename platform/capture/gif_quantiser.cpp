#include "platform/capture/gif_quantiser.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace pf {
namespace {

constexpr int CACHE_BITS = 6;
constexpr int CACHE_SHIFT = 8 - CACHE_BITS;
// How far (0-255 a channel) the Bayer pattern moves a colour from one extreme to the other:
// about the spacing of the clip's palette over one hue's shades, enough to blend bands.
constexpr int DITHER_SPREAD = 20;

// The 8x8 Bayer matrix centred on zero, scaled to DITHER_SPREAD.
struct Bayer {
    int offset[8][8];
    Bayer() {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                int v = 0;  // bit-interleave of x ^ y and y, highest bits first
                for (int bit = 2; bit >= 0; --bit) {
                    const int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
                    v = (v << 2) | ((xb ^ yb) << 1) | yb;
                }
                offset[y][x] = ((2 * v + 1 - 64) * DITHER_SPREAD) / 128;
            }
    }
};
const Bayer BAYER;

uint8_t Clamp255(int v) {
    return uint8_t(std::clamp(v, 0, 255));
}

}  // namespace

GifQuantiser::GifQuantiser(const uint32_t* argb, int count, int tolerance)
    : _cache(size_t(1) << (3 * CACHE_BITS), -1), _tolerance(tolerance) {
    for (int i = 0; i < count && i < 256; ++i)
        if ((argb[i] >> 24) == 0xff)
            _colours.push_back(
                {int((argb[i] >> 16) & 0xff), int((argb[i] >> 8) & 0xff), int(argb[i] & 0xff), uint8_t(i)});
}

uint8_t GifQuantiser::nearest(int r, int g, int b) {
    const int key =
        ((r >> CACHE_SHIFT) << (2 * CACHE_BITS)) | ((g >> CACHE_SHIFT) << CACHE_BITS) | (b >> CACHE_SHIFT);
    int16_t& hit = _cache[size_t(key)];
    if (hit >= 0) return uint8_t(hit);
    // The centre of the cache cell stands for every colour in it.
    const int half = (1 << CACHE_SHIFT) / 2;
    const int cr = (r & ~((1 << CACHE_SHIFT) - 1)) + half, cg = (g & ~((1 << CACHE_SHIFT) - 1)) + half,
              cb = (b & ~((1 << CACHE_SHIFT) - 1)) + half;
    int best = std::numeric_limits<int>::max();
    uint8_t index = 0;
    for (const Entry& e : _colours) {
        const int dr = e.r - cr, dg = e.g - cg, db = e.b - cb;
        // Green weighs most and blue least in what the eye sees as a step.
        const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < best) {
            best = d;
            index = e.index;
        }
    }
    hit = index;
    return index;
}

void GifQuantiser::Map(const uint8_t* rgba, int width, int height, uint8_t* out, int outStride) {
    const bool first = _shown.empty();
    if (first) {
        _shown.assign(size_t(width) * height, 0);
        _basis.assign(size_t(width) * height * 3, 0);
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = rgba + size_t(y) * width * 4;
        uint8_t* shown = _shown.data() + size_t(y) * width;
        uint8_t* basis = _basis.data() + size_t(y) * width * 3;
        for (int x = 0; x < width; ++x, src += 4, basis += 3) {
            const bool still = !first && std::abs(src[0] - basis[0]) <= _tolerance &&
                               std::abs(src[1] - basis[1]) <= _tolerance &&
                               std::abs(src[2] - basis[2]) <= _tolerance;
            if (still) continue;
            const int d = BAYER.offset[y & 7][x & 7];
            shown[x] = nearest(Clamp255(src[0] + d), Clamp255(src[1] + d), Clamp255(src[2] + d));
            std::copy_n(src, 3, basis);
        }
        std::copy_n(shown, width, out + size_t(y) * outStride);
    }
}

}  // namespace pf
