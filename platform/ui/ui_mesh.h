#pragma once
// Vertex and draw-list types shared by every UI graphic and the canvas renderer.
//
// A canvas fills one UIDrawList per frame: vertices in screen pixels (origin bottom-left, y up),
// colours already multiplied by the canvas-group alpha, triangles as index triples. Consecutive
// triangles that use the same texture share one UIDrawCmd, so a canvas of plain images and text
// usually costs two or three draws. The lists keep their capacity from frame to frame.
#include "platform/base/types.h"

#include <cstdint>
#include <vector>

namespace pf {

class Texture;

struct UIVertex {
    Vec2 pos;
    Vec2 uv;
    Rgba color;
};

// What a draw samples. Text samples the glyph atlas (a coverage mask used as alpha); images
// sample their texture or, with none, draw their colour alone.
enum class UITexKind : uint8_t { White, GlyphAtlas, Image };

struct UITexRef {
    UITexKind kind = UITexKind::White;
    const Texture* image = nullptr;  // only for UITexKind::Image
    bool operator==(const UITexRef&) const = default;
};

struct UIDrawCmd {
    UITexRef tex;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct UIDrawList {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UIDrawCmd> cmds;

    void Clear() {
        vertices.clear();
        indices.clear();
        cmds.clear();
    }
    bool empty() const { return indices.empty(); }
};

// Collects the triangles of one graphic in its local space (rect units), before the canvas moves
// them to screen pixels. Reused between graphics; never shrinks.
struct UIMeshBuilder {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    uint32_t AddVertex(Vec2 pos, Vec2 uv, Rgba color) {
        vertices.push_back({pos, uv, color});
        return static_cast<uint32_t>(vertices.size() - 1);
    }
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    // Corners in order bottom-left, top-left, top-right, bottom-right.
    void AddQuad(const Vec2 p[4], const Vec2 uv[4], Rgba color) {
        uint32_t i0 = AddVertex(p[0], uv[0], color);
        AddVertex(p[1], uv[1], color);
        AddVertex(p[2], uv[2], color);
        AddVertex(p[3], uv[3], color);
        AddTriangle(i0, i0 + 1, i0 + 2);
        AddTriangle(i0 + 2, i0 + 3, i0);
    }
    void AddRect(const Rect& r, const Rect& uv, Rgba color) {
        const Vec2 p[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
        const Vec2 t[4] = {{uv.xMin(), uv.yMin()}, {uv.xMin(), uv.yMax()}, {uv.xMax(), uv.yMax()}, {uv.xMax(), uv.yMin()}};
        AddQuad(p, t, color);
    }
};

}  // namespace pf
