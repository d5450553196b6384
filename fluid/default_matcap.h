#pragma once
// The matcap the colour kernel samples until the renderer provides the authored ones: a lit
// sphere (soft key light from the upper left, a rim, a specular spot), generated once in memory.
// Also the seam through which the renderer hands over textures by name.
#include "platform/compute/compute_types.h"

#include <functional>
#include <string>

// The generated sphere; the view stays valid for the whole run.
const pf::TextureView& DefaultMatcap();

// Resolves a content's matcap name to pixels. Unset, or a resolver giving a view without pixels,
// means the default sphere. The returned view's pixels must stay valid until the next call.
using MatcapResolver = std::function<pf::TextureView(const std::string& name)>;
void SetMatcapResolver(MatcapResolver resolver);
pf::TextureView ResolveMatcap(const std::string& name);
