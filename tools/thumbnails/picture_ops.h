#pragma once
// Small picture operations of the thumbnail tool: crop, box-filtered downscale, and a contact
// sheet that lays equal-sized pictures out in rows on a dark ground.
#include "platform/gfx/image.h"

#include <span>

namespace thumbs {

// The part of `img` at (x, y) of size w × h (top-left origin), clipped to the picture.
pf::Image Crop(const pf::Image& img, int x, int y, int w, int h);
// Each output pixel is the mean of the source pixels it covers.
pf::Image Downscale(const pf::Image& img, int w, int h);
pf::Image ContactSheet(std::span<const pf::Image> pictures, int columns, int gap);

}  // namespace thumbs
