/*
 * Makes a tileable normal map from a random height field and keeps one GL texture of it.
 * FrostField draws its bumps and grain from a seeded generator, MakeFrostNormalMap samples the
 * heights into an array and turns their slopes into encoded normals, and FrostNormalMapTexture
 * uploads the result. Each lookup wraps at the borders, which is what hides the seams when the
 * texture repeats.
 */
#include "render/normal_map.h"

#include "platform/gfx/gfx_device.h"
#include "platform/gfx/texture.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Bump {
    float x, y, r;
};

// Height of the tile at (x, y) in texels: the highest glass bump there plus the grain.
class FrostField {
public:
    FrostField(int size, uint32_t seed) : _size(size) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> u(0.f, 1.f);
        const int count = 90;
        for (int i = 0; i < count; ++i) {
            // The product of two uniform numbers favours small bumps. For a size of 256 the radii
            // run from 6.4 to 19.2 texels.
            const float r = size * (0.025f + 0.05f * u(rng) * u(rng));
            _bumps.push_back({u(rng) * size, u(rng) * size, r});
        }
        _grain.resize(size_t(size) * size);
        for (float& g : _grain) g = u(rng);
    }

    float Height(int x, int y) const {
        x = Wrap(x), y = Wrap(y);
        float h = 0.f;
        // Each bump is a half sphere and the highest one wins, so overlapping bumps merge without
        // adding up. With r = 10 and a distance of 6, q is 0.36 and the height is 10 * 0.8 = 8.
        for (const Bump& b : _bumps) {
            const float dx = WrapDist(float(x) - b.x), dy = WrapDist(float(y) - b.y);
            const float q = (dx * dx + dy * dy) / (b.r * b.r);
            if (q < 1.f) h = std::max(h, b.r * std::sqrt(1.f - q));
        }
        return h + 0.6f * SmoothGrain(x, y);
    }

private:
    // The second modulo is for negative input, where % keeps the sign: -1 with a size of 256 gives
    // 255.
    int Wrap(int v) const { return ((v % _size) + _size) % _size; }
    // Takes the shorter way round the tile: 200 texels on a 256 tile become -56, so a bump at one
    // edge also shows at the opposite one.
    float WrapDist(float d) const {
        const float s = float(_size);
        if (d > s * 0.5f) d -= s;
        if (d < -s * 0.5f) d += s;
        return d;
    }
    float SmoothGrain(int x, int y) const {
        float sum = 0.f;
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox) sum += _grain[size_t(Wrap(y + oy)) * _size + Wrap(x + ox)];
        return sum / 9.f;
    }

    int _size;
    std::vector<Bump> _bumps;
    std::vector<float> _grain;
};

// Maps -1..1 to 0..255: -1 gives 0, 0 gives 128 and 1 gives 255.
uint8_t Encode(float v) {
    return uint8_t(std::lround(std::clamp(v * 0.5f + 0.5f, 0.f, 1.f) * 255.f));
}

}  // namespace

pf::Image MakeFrostNormalMap(int size, uint32_t seed) {
    size = std::clamp(size, 8, 2048);
    const FrostField field(size, seed);
    std::vector<float> h(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) h[size_t(y) * size + x] = field.Height(x, y);
    auto at = [&](int x, int y) { return h[size_t((y + size) % size) * size + size_t((x + size) % size)]; };

    pf::Image img = pf::Image::Filled(size, size, 128, 128, 255);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The central difference spans two texels, hence the half. Heights of 3 and 1 on
            // either side give a slope of 1, and with dy = 0 the normal is (-0.71, 0, 0.71),
            // stored as 37, 128, 218.
            const float dx = (at(x + 1, y) - at(x - 1, y)) * 0.5f;
            const float dy = (at(x, y + 1) - at(x, y - 1)) * 0.5f;
            const float len = std::sqrt(dx * dx + dy * dy + 1.f);
            uint8_t* p = img.pixel(x, y);
            p[0] = Encode(-dx / len);
            p[1] = Encode(-dy / len);
            p[2] = Encode(1.f / len);
            p[3] = 255;
        }
    }
    return img;
}

std::shared_ptr<pf::Texture> FrostNormalMapTexture() {
    static std::shared_ptr<pf::Texture> tex;
    static uint32_t generation = 0;
    pf::GfxDevice* dev = pf::GfxDevice::current();
    if (!dev) return nullptr;
    // A new device generation makes the old texture useless, so it is uploaded again; the static
    // image spares computing the heights a second time.
    if (!tex || generation != dev->generation()) {
        static const pf::Image img = MakeFrostNormalMap();
        tex = pf::Texture::FromImage(
            img, {pf::TextureFormat::RGBA8, pf::FilterMode::Bilinear, pf::WrapMode::Repeat, false});
        generation = dev->generation();
    }
    return tex;
}
