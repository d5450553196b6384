#pragma once
// Matcap styles: each one describes a lit sphere as seen head-on, shaded in linear light.
// Render() supersamples every pixel, extends the rim colour outside the disc (so lookups at
// the very edge never fetch a background) and encodes for display.
#include "platform/gfx/image.h"

#include <string>
#include <vector>

namespace matcaps {

struct Style;

struct Output {
    std::string name;  // file name without ".png"
    const Style* style;
    bool soft;
};

std::vector<Output> AllOutputs();
pf::Image Render(const Style& style, bool soft, int size);

}  // namespace matcaps
