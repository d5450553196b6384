/*
 * Cuts, shrinks and tiles pictures of four bytes per pixel, each time into a new image that leaves
 * the source as it was. Crop and Downscale return at least 1 x 1 pixel, so either result can be
 * fed to the next step even when nothing was left to copy.
 */
#include "tools/thumbnails/picture_ops.h"

#include <algorithm>
#include <cstring>

namespace thumbs {

pf::Image Crop(const pf::Image& img, int x, int y, int w, int h) {
    // The corner is limited first because the room for w and h depends on it: x = 90, w = 30 in a
    // picture 100 wide copies 10 columns.
    x = std::clamp(x, 0, std::max(0, img.width));
    y = std::clamp(y, 0, std::max(0, img.height));
    w = std::clamp(w, 0, img.width - x);
    h = std::clamp(h, 0, img.height - y);
    pf::Image out = pf::Image::Filled(std::max(w, 1), std::max(h, 1), 0, 0, 0);
    for (int row = 0; row < h; ++row) std::memcpy(out.pixel(0, row), img.pixel(x, y + row), size_t(w) * 4);
    return out;
}

pf::Image Downscale(const pf::Image& img, int w, int h) {
    pf::Image out = pf::Image::Filled(std::max(w, 1), std::max(h, 1), 0, 0, 0);
    if (img.empty()) return out;
    for (int oy = 0; oy < out.height; ++oy) {
        // Half-open range: shrinking 10 rows to 4 gives output row 1 the source rows 2 to 4.
        // Forcing y1 above y0 repeats rows when enlarging and keeps n above 0.
        const int y0 = oy * img.height / out.height, y1 = std::max(y0 + 1, (oy + 1) * img.height / out.height);
        for (int ox = 0; ox < out.width; ++ox) {
            const int x0 = ox * img.width / out.width, x1 = std::max(x0 + 1, (ox + 1) * img.width / out.width);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    for (int c = 0; c < 4; ++c) sum[c] += img.pixel(x, y)[c];
            const unsigned n = unsigned((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 4; ++c) out.pixel(ox, oy)[c] = uint8_t((sum[c] + n / 2) / n);
        }
    }
    return out;
}

pf::Image ContactSheet(std::span<const pf::Image> pictures, int columns, int gap) {
    if (pictures.empty()) return pf::Image::Filled(1, 1, 24, 24, 24);
    // The first picture sets the cell size; larger ones are cut at the right and bottom.
    const int pw = pictures[0].width, ph = pictures[0].height;
    columns = std::clamp(columns, 1, int(pictures.size()));
    const int rows = (int(pictures.size()) + columns - 1) / columns;
    pf::Image sheet = pf::Image::Filled(columns * (pw + gap) + gap, rows * (ph + gap) + gap, 24, 24, 24);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int ox = gap + int(i % columns) * (pw + gap), oy = gap + int(i / columns) * (ph + gap);
        const pf::Image& p = pictures[i];
        for (int y = 0; y < std::min(ph, p.height); ++y)
            std::memcpy(sheet.pixel(ox, oy + y), p.pixel(0, y), size_t(std::min(pw, p.width)) * 4);
    }
    return sheet;
}

}  // namespace thumbs
