#pragma once
// The matcap textures the contents name ("textures/matcap_glassy", ...), decoded once from the
// built-in resources and kept for the run. InstallMatcapResolver hands them to the fluid's
// colour kernel, which samples them on the CPU; a name that resolves to nothing gives the
// fluid's default sphere. Main thread only.
#include "platform/gfx/image.h"

#include <string>

// The decoded matcap, rows bottom first (as the kernels sample them, sRGB-encoded), or nullptr
// when the name names no picture. Valid for the run.
const pf::Image* FindMatcapImage(const std::string& name);

void InstallMatcapResolver();
