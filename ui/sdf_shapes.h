#pragma once
// Signed distances of simple 2D shapes, for artwork drawn in code (the menu icons, the loading
// logo): negative inside, in the caller's units. RasterizeAlpha turns a shape into a white image
// whose alpha the caller computes per pixel (coverage, a glow), which an image's colour then tints.
#include "platform/base/types.h"
#include "platform/gfx/image.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace sdf {

using V = pf::Vec2;
constexpr float PI = 3.14159265f;

inline float Len(V v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
inline float Circle(V p, V c, float r) {
    return Len(p - c) - r;
}
inline float Ring(V p, V c, float r, float halfW) {
    return std::abs(Len(p - c) - r) - halfW;
}
inline float Segment(V p, V a, V b, float halfW) {
    const V pa = p - a, ba = b - a;
    const float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.f, 1.f);
    return Len(pa - ba * h) - halfW;
}
inline float Box(V p, V c, V half, float round) {
    const V d{std::abs(p.x - c.x) - half.x + round, std::abs(p.y - c.y) - half.y + round};
    const V o{std::max(d.x, 0.f), std::max(d.y, 0.f)};
    return Len(o) + std::min(std::max(d.x, d.y), 0.f) - round;
}
// An arc of a ring from angle a0 to a1 (radians, counter-clockwise), with round caps.
inline float Arc(V p, V c, float r, float halfW, float a0, float a1) {
    float a = std::atan2(p.y - c.y, p.x - c.x);
    while (a < a0) a += 2 * PI;
    if (a <= a1) return Ring(p, c, r, halfW);
    const V e0 = c + V{std::cos(a0), std::sin(a0)} * r, e1 = c + V{std::cos(a1), std::sin(a1)} * r;
    return std::min(Len(p - e0), Len(p - e1)) - halfW;
}
// A triangle (sign from edge tests), counter-clockwise or not.
inline float Tri(V p, V a, V b, V c) {
    const auto edge = [](V q, V u, V v) { return (q.x - u.x) * (v.y - u.y) - (q.y - u.y) * (v.x - u.x); };
    const float s = edge(c, a, b) > 0 ? 1.f : -1.f;
    const bool inside = s * edge(p, a, b) >= 0 && s * edge(p, b, c) >= 0 && s * edge(p, c, a) >= 0;
    const float d = std::min({Segment(p, a, b, 0), Segment(p, b, c, 0), Segment(p, c, a, 0)});
    return inside ? -d : d;
}
// Two circles on the y axis joined by their common tangents: radius r1 at `base`, r2 at h above
// it. With a small r2 it is a drop.
inline float UnevenCapsule(V p, V base, float r1, float r2, float h) {
    const V q{std::abs(p.x - base.x), p.y - base.y};
    const float b = (r1 - r2) / h, a = std::sqrt(std::max(0.f, 1.f - b * b));
    const float k = -b * q.x + a * q.y;
    if (k < 0.f) return Len(q) - r1;
    if (k > a * h) return Len(q - V{0.f, h}) - r2;
    return a * q.x + b * q.y - r1;
}
inline float Union(float a, float b) {
    return std::min(a, b);
}
inline float Cut(float a, float b) {
    return std::max(a, -b);
}
// Anti-aliased coverage of a distance `d` with pixels `px` wide.
inline float Coverage(float d, float px) {
    return std::clamp(0.5f - d / px, 0.f, 1.f);
}

// A size × size white image spanning -1..1 on both axes (y up); `alpha(p, px)` gives each pixel's
// alpha 0..1 at its centre p, px being one pixel in those units.
pf::Image RasterizeAlpha(int size, const std::function<float(V p, float px)>& alpha);

}  // namespace sdf
