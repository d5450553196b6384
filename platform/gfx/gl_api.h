#pragma once
// Internal to platform/gfx: the one place GL entry points come from. Nothing outside this
// folder includes it, so the rest of the program never sees a GL type.
#include "platform/gfx/gl_headers.h"

#include "platform/gfx/gfx_device.h"

#include <cstdint>
#include <vector>

namespace pf {

// True while the device that made a GL object (by generation) is still the current one.
inline bool GlAlive(uint32_t generation) {
    GfxDevice* d = GfxDevice::current();
    return d && d->generation() == generation;
}
inline uint32_t GlGeneration() {
    GfxDevice* d = GfxDevice::current();
    return d ? d->generation() : 0;
}

// One linked program of a shader variant, with its names resolved lazily and then cached.
struct ShaderProgram {
    static constexpr int kUnresolved = -2;
    GLuint program = 0;
    uint32_t generation = 0;
    std::vector<int> locations;      // uniform location by property id (-1: absent)
    std::vector<int> blockBindings;  // storage block binding point by property id (-1: absent)
    std::vector<int> samplerUnits;   // texture unit last assigned to a sampler uniform

    int Location(int propId);
    int BufferBinding(int propId);
    ~ShaderProgram();
};

}  // namespace pf
