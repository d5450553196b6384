#pragma once
// PtclVertexSubset: which of the particle draws' procedural vertices can make pixels, for draws
// straight from the solver's buffer (the copy's draws submit their vertex records instead). The
// draws keep their vertex counts (9 a bead, 12 a star, 9 of glare per particle), but a bead is
// one triangle and a star two, and the shader collapses the others. A software GL shades and
// sets up every submitted vertex on one thread, so the draws submit only these lists. The
// corner lists below must match the shader's (ptcl_droplet.glsl: BeadCorner, StarCorner,
// GlareCorner).
//
// The lists depend only on the count and the shape and are made again only when they change.
// Main thread only; without a GL device the lists stay null and the draws submit every vertex.
#include "platform/gfx/index_buffer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class PtclVertexSubset {
public:
    // Within a particle's vertices: the bead's triangle, the star's square (two triangles
    // sharing a diagonal), the glare's halo triangle and streak square.
    static constexpr std::array<uint32_t, 3> BEAD_CORNERS{0, 1, 2};
    static constexpr std::array<uint32_t, 6> STAR_CORNERS{0, 1, 2, 0, 2, 5};
    static constexpr std::array<uint32_t, 9> GLARE_CORNERS{0, 1, 2, 3, 4, 5, 3, 5, 8};

    // The shape vertices of slots 0..n-1.
    const pf::IndexBuffer* Shapes(int n, bool star);
    // The glare vertices of slots 0..n-1 (the shader finds the glinting ones itself).
    const pf::IndexBuffer* Glare(int n);
    void Release();

private:
    static void Append(std::vector<uint32_t>& out, uint32_t slot, uint32_t verts,
                       std::span<const uint32_t> corners);

    std::shared_ptr<pf::IndexBuffer> _shapes, _glare;
    int _shapesN = -1, _glareN = -1;
    bool _shapesStar = false;
    std::vector<uint32_t> _ids;
};
