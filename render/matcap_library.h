#pragma once
#include <cstddef>
// The matcap textures the contents name ("textures/matcap_glassy", ...), decoded once from the
// built-in resources and kept for the run. InstallMatcapResolver hands them to the fluid's
// colour kernel, which samples them on the CPU; a name that resolves to nothing gives the
// fluid's default sphere. Main thread only.
#include "platform/base/types.h"
#include "platform/gfx/image.h"

#include <memory>
#include <string>

// A matcap is a small sphere picture (the shipped ones are 256 pixels a side): one larger than
// this, or a file larger than this, is left out with a line on stderr.
inline constexpr int MAX_MATCAP_SIDE = 2048;
inline constexpr size_t MAX_MATCAP_FILE_BYTES = size_t(16) << 20;

// The decoded matcap, rows bottom first (as the kernels sample them, sRGB-encoded), or nullptr
// when the name names no picture. Valid for the run.
const pf::Image* FindMatcapImage(const std::string& name);

void InstallMatcapResolver();

namespace pf {
class Texture;
}
// A GL texture of the matcap the colour kernel samples for `name` (the default sphere when the
// name resolves to nothing), sRGB so that sampling gives linear colour, v = 0 at the sphere's
// bottom as the kernel reads it. Needs a current GL device; nullptr without one.
std::shared_ptr<pf::Texture> MakeMatcapTexture(const std::string& name);
