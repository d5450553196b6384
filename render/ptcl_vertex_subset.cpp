/*
 * Builds index lists naming, slot by slot, the corners worth submitting, and hands them out as
 * index buffers owned here. Shapes and Glare fill one shared scratch list but each keeps its own
 * buffer and the count it was filled for, so a repeated request returns the buffer without another
 * upload.
 */
#include "render/ptcl_vertex_subset.h"

#include "render/draw_ptcl.h"

void PtclVertexSubset::Append(std::vector<uint32_t>& out, uint32_t slot, uint32_t verts,
                              std::span<const uint32_t> corners) {
    // With 12 vertices a slot, slot 2 of a star gives 24, 25, 26, 24, 26, 29.
    for (uint32_t c : corners) out.push_back(slot * verts + c);
}

const pf::IndexBuffer* PtclVertexSubset::Shapes(int n, bool star) {
    if (n <= 0) return nullptr;
    if (!_shapes) _shapes = pf::IndexBuffer::Create();
    if (!_shapes) return nullptr;
    if (n != _shapesN || star != _shapesStar) {
        _ids.clear();
        for (int s = 0; s < n; ++s) {
            if (star)
                Append(_ids, uint32_t(s), DrawPtcl::STAR_VERTS, STAR_CORNERS);
            else
                Append(_ids, uint32_t(s), DrawPtcl::PENTAGON_VERTS, BEAD_CORNERS);
        }
        _shapes->SetData(_ids);
        _shapesN = n;
        _shapesStar = star;
    }
    return _shapes.get();
}

const pf::IndexBuffer* PtclVertexSubset::Glare(int n) {
    if (n <= 0) return nullptr;
    if (!_glare) _glare = pf::IndexBuffer::Create();
    if (!_glare) return nullptr;
    if (n != _glareN) {
        _ids.clear();
        for (int s = 0; s < n; ++s) Append(_ids, uint32_t(s), DrawPtcl::GLARE_VERTS, GLARE_CORNERS);
        _glare->SetData(_ids);
        _glareN = n;
    }
    return _glare.get();
}

void PtclVertexSubset::Release() {
    _shapes.reset();
    _glare.reset();
    // -1 equals no count that gets past the n <= 0 test, so the first request after a release
    // fills the new buffer.
    _shapesN = -1;
    _glareN = -1;
    _ids = {};
}
