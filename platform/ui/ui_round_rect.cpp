/*
 * Builds the rounded shape as nested rings of vertices joined by triangles: a fan fills the
 * middle, an optional band forms the outline, and a last band fades to transparent. Boundary
 * produces every ring with the same point count and order, so point i of one ring faces point i of
 * the next. The hit test uses the same clamped radius but measures distance directly instead of
 * consulting the mesh.
 */
#include "platform/ui/ui_round_rect.h"

#include "platform/scene/rect_transform.h"
#include "platform/ui/ui_mesh.h"

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

constexpr float kFeatherPx = 1.1f;

// The boundary of a rounded rect inset by `inset`, corners counter-clockwise from bottom-left.
template <class Emit>
void Boundary(const Rect& r, float radius, float inset, int seg, Emit emit) {
    // The arc centres ignore `inset` and only the radius changes, which keeps matching points of
    // different rings on the same normal.
    const float rad = std::max(0.f, radius - inset);
    const float x0 = r.x + radius, x1 = r.x + r.width - radius;
    const float y0 = r.y + radius, y1 = r.y + r.height - radius;
    const Vec2 centres[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    constexpr float kHalfPi = 1.5707964f;
    for (int c = 0; c < 4; ++c) {
        const float a0 = kHalfPi * static_cast<float>(c + 2);  // bottom-left starts at 180 degrees
        for (int i = 0; i <= seg; ++i) {
            const float a = a0 + kHalfPi * static_cast<float>(i) / static_cast<float>(seg);
            const Vec2 n{std::cos(a), std::sin(a)};
            emit(centres[c] + n * rad, n);
        }
    }
}

Rgba WithAlpha(Rgba c, float a) {
    return {c.r, c.g, c.b, a};
}

}  // namespace

bool UIRoundRect::HitTest(Vec2 screenPoint) const {
    if (!Graphic::HitTest(screenPoint)) return false;
    const Rect r = rectTransform()->rect();
    const float rad = std::clamp(radius, 0.f, 0.5f * std::min(r.width, r.height));
    const Vec2 p = ScreenToLocal(screenPoint);
    // Clamping to the box of corner centres finds the nearest point of that box. For a 100 by 100
    // rect at the origin with radius 20, (5, 5) clamps to (20, 20), squared distance 450 against
    // 400, a miss; (5, 50) gives 225, a hit.
    const float cx = std::clamp(p.x, r.x + rad, r.x + r.width - rad);
    const float cy = std::clamp(p.y, r.y + rad, r.y + r.height - rad);
    const float dx = p.x - cx, dy = p.y - cy;
    return dx * dx + dy * dy <= rad * rad;
}

void UIRoundRect::PopulateMesh(UIMeshBuilder& mb) {
    const Rect r = rectTransform()->rect();
    if (r.width <= 0.f || r.height <= 0.f) return;
    const float rad = std::clamp(radius, 0.f, 0.5f * std::min(r.width, r.height));
    const int seg = std::clamp(cornerSegments, 1, 32);
    const Vec3 s = transform()->lossyScale();
    // The mesh is in local units, so the rim's pixel width is divided by the scale: at scale 2 it
    // is 0.55 units. The floor prevents division by zero.
    const float scale = std::max(1e-4f, std::abs(s.x));
    const float feather = kFeatherPx / scale;
    const Vec2 uv{0.5f, 0.5f};
    const Rgba fill = color();
    const bool outline = outlineWidth > 0.f;
    const Rgba edge = outline ? outlineColor : fill;
    const uint32_t perRing = static_cast<uint32_t>(4 * (seg + 1));

    // Rings from the inside out: [fill core], outline inner edge, outer edge, feathered rim.
    const uint32_t centre = mb.AddVertex({r.x + r.width * 0.5f, r.y + r.height * 0.5f}, uv, fill);
    const uint32_t inner = static_cast<uint32_t>(mb.vertices.size());
    // Without an outline the solid fill stops half a feather inside the edge and the rim ends half
    // a feather outside, centring the fade on the edge.
    const float innerInset = outline ? outlineWidth : feather * 0.5f;
    Boundary(r, rad, innerInset, seg, [&](Vec2 p, Vec2) { mb.AddVertex(p, uv, fill); });
    uint32_t prev = inner;
    if (outline) {
        const uint32_t oin = static_cast<uint32_t>(mb.vertices.size());
        // Repeats the fill ring's positions in the outline colour, so the colour changes sharply
        // there instead of blending across a band.
        Boundary(r, rad, outlineWidth, seg, [&](Vec2 p, Vec2) { mb.AddVertex(p, uv, edge); });
        const uint32_t oout = static_cast<uint32_t>(mb.vertices.size());
        Boundary(r, rad, feather * 0.5f, seg, [&](Vec2 p, Vec2) { mb.AddVertex(p, uv, edge); });
        for (uint32_t i = 0; i < perRing; ++i) {
            // The modulo closes the loop: with 10 segments a ring has 44 points, and point 43
            // joins point 0.
            const uint32_t j = (i + 1) % perRing;
            mb.AddTriangle(oin + i, oout + i, oout + j);
            mb.AddTriangle(oout + j, oin + j, oin + i);
        }
        prev = oout;
    }
    const uint32_t rim = static_cast<uint32_t>(mb.vertices.size());
    // The rim keeps the edge's red, green and blue and drops only alpha, so the fade does not
    // shift in hue.
    Boundary(r, rad, -feather * 0.5f, seg, [&](Vec2 p, Vec2) { mb.AddVertex(p, uv, WithAlpha(edge, 0.f)); });
    for (uint32_t i = 0; i < perRing; ++i) {
        const uint32_t j = (i + 1) % perRing;
        mb.AddTriangle(centre, inner + i, inner + j);
        mb.AddTriangle(prev + i, rim + i, rim + j);
        mb.AddTriangle(rim + j, prev + j, prev + i);
    }
}

}  // namespace pf
