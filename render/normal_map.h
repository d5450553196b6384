#pragma once
// The normal map of the frosted-glass blur, made in code: a tiling field of small glass bumps
// of random size (a few dozen per tile) over a faint fine grain, as tangent-space normals
// encoded n * 0.5 + 0.5 in r and g (b holds z, alpha 255). Deterministic for a given seed, so
// every run and every test sees the same map.
#include "platform/gfx/image.h"

#include <cstdint>
#include <memory>

namespace pf {
class Texture;
}

pf::Image MakeFrostNormalMap(int size = 256, uint32_t seed = 1u);

// The map as a repeating, bilinear texture of the current device, made once per device;
// nullptr without a device.
std::shared_ptr<pf::Texture> FrostNormalMapTexture();
