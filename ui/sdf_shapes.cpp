/*
 * Turns a per-pixel alpha function into a square white image, sampling it once at the centre of
 * each pixel.
 */
#include "ui/sdf_shapes.h"

namespace sdf {

pf::Image RasterizeAlpha(int size, const std::function<float(V p, float px)>& alpha) {
    pf::Image img = pf::Image::Filled(size, size, 255, 255, 255, 0);
    const float px = 2.f / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Rows top first; y grows upward.
            const V p{(static_cast<float>(x) + 0.5f) * px - 1.f, 1.f - (static_cast<float>(y) + 0.5f) * px};
            // Values outside 0..1 are clamped before scaling, so the byte cannot wrap; 0.5 becomes
            // 128.
            const float a = std::clamp(alpha(p, px), 0.f, 1.f);
            img.rgba[(static_cast<size_t>(y) * size + x) * 4 + 3] =
                static_cast<uint8_t>(std::lround(a * 255.f));
        }
    }
    return img;
}

}  // namespace sdf
