/*
 * Builds one quad over the graphic's rect and gives each corner an end colour, leaving the ramp to
 * interpolation across the two triangles.
 */
#include "platform/ui/ui_gradient.h"

#include "platform/scene/rect_transform.h"

namespace pf {

void UIGradient::PopulateMesh(UIMeshBuilder& mb) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    const Rgba a = from * _color, b = to * _color;
    // Corners bottom-left, top-left, top-right, bottom-right.
    const bool vertical = direction == Direction::Vertical;
    // Bottom-left is always a and top-right always b; direction only decides which end the other
    // two corners join.
    const Rgba c[4] = {a, vertical ? b : a, b, vertical ? a : b};
    const Vec2 p[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const uint32_t i0 = mb.AddVertex(p[0], uv[0], c[0]);
    for (int i = 1; i < 4; ++i) mb.AddVertex(p[i], uv[i], c[i]);
    mb.AddTriangle(i0, i0 + 1, i0 + 2);
    mb.AddTriangle(i0 + 2, i0 + 3, i0);
}

}  // namespace pf
