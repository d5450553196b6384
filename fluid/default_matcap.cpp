/*
 * Renders a shaded sphere into an RGBA8 buffer on first use and serves it whenever the installed
 * resolver has no usable texture for a name.
 */
#include "fluid/default_matcap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr int kSize = 64;

std::vector<uint8_t> makeSphere() {
    std::vector<uint8_t> px(size_t(kSize) * kSize * 4);
    const float lx = -0.45f, ly = 0.55f, lz = 0.70f;  // light direction, roughly normalised
    const float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Samples at texel centres: column 0 gives -0.984 and column 63 gives 0.984, so the
            // sphere is symmetric in the image.
            const float nx = (float(x) + 0.5f) / kSize * 2.f - 1.f;
            const float ny = (float(y) + 0.5f) / kSize * 2.f - 1.f;  // row 0 is the bottom
            const float r2 = nx * nx + ny * ny;
            // Texels outside the disc have r2 above 1; the clamp avoids the root of a negative
            // number and gives them nz 0, the full rim of 0.35.
            const float nz = std::sqrt(std::max(0.f, 1.f - r2));
            const float diffuse = std::max(0.f, (nx * lx + ny * ly + nz * lz) / ll);
            // Blinn specular against a viewer on +z.
            const float hx = lx / ll, hy = ly / ll, hz = lz / ll + 1.f;
            const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
            const float specular = std::pow(std::max(0.f, (nx * hx + ny * hy + nz * hz) / hl), 40.f);
            const float rim = std::pow(1.f - nz, 3.f) * 0.35f;
            // At the highlight 0.08 + 0.66 + 0.9 already exceeds 1, so the sum is clamped before
            // it becomes a byte.
            const float v = std::clamp(0.08f + 0.72f * diffuse + rim + 0.9f * specular, 0.f, 1.f);
            uint8_t* p = &px[(size_t(y) * kSize + size_t(x)) * 4];
            p[0] = p[1] = p[2] = uint8_t(std::lround(v * 255.f));
            p[3] = 255;
        }
    }
    return px;
}

MatcapResolver& resolver() {
    // A function-local static exists from the first call, so a resolver can be set even during
    // static initialisation.
    static MatcapResolver r;
    return r;
}

}  // namespace

const pf::TextureView& DefaultMatcap() {
    // The view only points at these pixels, so they must be static too and be built before it.
    static const std::vector<uint8_t> pixels = makeSphere();
    static const pf::TextureView view{kSize, kSize, pf::TexelFormat::RGBA8, pixels.data(), true, 1};
    return view;
}

void SetMatcapResolver(MatcapResolver r) { resolver() = std::move(r); }

pf::TextureView ResolveMatcap(const std::string& name) {
    if (resolver()) {
        // A view without pixels or with an empty side counts as not found.
        pf::TextureView v = resolver()(name);
        if (v.pixels && v.width > 0 && v.height > 0) return v;
    }
    return DefaultMatcap();
}
