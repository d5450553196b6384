/*
 * Draws the menu icons from formulas instead of image files. Each icon is a function returning the
 * signed distance from a point to its outline, put together from a few basic shapes with Union and
 * Cut. RasterizeMenuIcon samples Distance at each pixel centre and stores the coverage as alpha on
 * white, which leaves the colour to whoever draws the icon. MenuIconTexture does this once for an
 * icon and keeps the texture for later calls.
 */
#include "ui/menu_icons.h"

#include "platform/gfx/gfx_device.h"
#include "platform/gfx/texture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using V = pf::Vec2;
constexpr float kPi = 3.14159265f;

float Len(V v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Signed distances in icon units (the icon spans -1..1 on both axes, y up); negative inside.
float Circle(V p, V c, float r) {
    return Len(p - c) - r;
}
// halfW reaches to both sides of the line: r 0.5 with halfW 0.08 covers radii 0.42 to 0.58.
float Ring(V p, V c, float r, float halfW) {
    return std::abs(Len(p - c) - r) - halfW;
}
float Segment(V p, V a, V b, float halfW) {
    const V pa = p - a, ba = b - a;
    // How far along a to b the nearest point lies; the clamp to 0..1 is what gives the line round
    // ends. a and b must differ, or this divides zero by zero.
    const float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.f, 1.f);
    return Len(pa - ba * h) - halfW;
}
float Box(V p, V c, V half, float round) {
    // half is the full half size, rounding included: the box is shrunk by round here and grown
    // back by it in the return.
    const V d{std::abs(p.x - c.x) - half.x + round, std::abs(p.y - c.y) - half.y + round};
    const V o{std::max(d.x, 0.f), std::max(d.y, 0.f)};
    return Len(o) + std::min(std::max(d.x, d.y), 0.f) - round;
}
// An arc of a ring from angle a0 to a1 (radians, counter-clockwise), with round caps.
float Arc(V p, V c, float r, float halfW, float a0, float a1) {
    // atan2 gives -pi to pi, and the loop lifts that by full turns to a0 or above. For an arc from
    // 0.35 pi to 1.95 pi, a point at -0.5 pi becomes 1.5 pi and counts as on the arc. The angle is
    // never lowered, so a0 should not be below -pi.
    float a = std::atan2(p.y - c.y, p.x - c.x);
    while (a < a0) a += 2 * kPi;
    if (a <= a1) return Ring(p, c, r, halfW);
    const V e0 = c + V{std::cos(a0), std::sin(a0)} * r, e1 = c + V{std::cos(a1), std::sin(a1)} * r;
    return std::min(Len(p - e0), Len(p - e1)) - halfW;
}
float Tri(V p, V a, V b, V c) {
    // Distance to a triangle (sign from edge tests), counter-clockwise or not.
    const auto edge = [](V q, V u, V v) { return (q.x - u.x) * (v.y - u.y) - (q.y - u.y) * (v.x - u.x); };
    // The winding of the corners, used to flip the three edge tests so that either order works.
    const float s = edge(c, a, b) > 0 ? 1.f : -1.f;
    const bool inside = s * edge(p, a, b) >= 0 && s * edge(p, b, c) >= 0 && s * edge(p, c, a) >= 0;
    const float d = std::min({Segment(p, a, b, 0), Segment(p, b, c, 0), Segment(p, c, a, 0)});
    return inside ? -d : d;
}
float Union(float a, float b) {
    return std::min(a, b);
}
// Removes shape b from shape a: the result is negative only inside a and outside b.
float Cut(float a, float b) {
    return std::max(a, -b);
}

float Gear(V p) {
    float d = Circle(p, {0, 0}, 0.62f);
    for (int i = 0; i < 8; ++i) {
        const float a = kPi * 2 * static_cast<float>(i) / 8.f;
        const V dir{std::cos(a), std::sin(a)};
        // Turns the point into the frame of tooth i, so one box on the x axis serves for all
        // eight. It spans x 0.52 to 0.92 and so overlaps the disc of radius 0.62.
        const V q{p.x * dir.x + p.y * dir.y, -p.x * dir.y + p.y * dir.x};
        d = Union(d, Box(q, {0.72f, 0}, {0.2f, 0.15f}, 0.05f));
    }
    return Cut(d, Circle(p, {0, 0}, 0.28f));
}

float Palette(V p) {
    // Four drops in a square: the looks.
    float d = 1e9f;
    const V c[4] = {{-0.42f, 0.42f}, {0.42f, 0.42f}, {-0.42f, -0.42f}, {0.42f, -0.42f}};
    for (V q : c) d = Union(d, Circle(p, q, 0.3f));
    return d;
}

float Refill(V p) {
    const float arc = Arc(p, {0, 0}, 0.62f, 0.11f, 0.35f * kPi, 1.95f * kPi);
    // The arrowhead sits on the arc's starting end, at about (0.28, 0.55); the angle and radius
    // must match those of the arc above.
    const V tip{std::cos(0.35f * kPi) * 0.62f, std::sin(0.35f * kPi) * 0.62f};
    const float head = Tri(p, tip + V{-0.34f, 0.12f}, tip + V{0.14f, 0.34f}, tip + V{0.06f, -0.3f});
    return Union(arc, head);
}

float AutoTap(V p) {
    // A touch point with two ripples.
    float d = Circle(p, {0, 0}, 0.2f);
    d = Union(d, Ring(p, {0, 0}, 0.5f, 0.08f));
    return Union(d, Arc(p, {0, 0}, 0.8f, 0.08f, 0.15f * kPi, 0.85f * kPi));
}

float Chevron(V p, bool right) {
    // Mirrors x, putting the point of the chevron at 0.3 or -0.3.
    const float s = right ? 1.f : -1.f;
    return Union(Segment(p, {-0.2f * s, 0.55f}, {0.3f * s, 0}, 0.13f),
                 Segment(p, {0.3f * s, 0}, {-0.2f * s, -0.55f}, 0.13f));
}

float Close(V p) {
    return Union(Segment(p, {-0.5f, -0.5f}, {0.5f, 0.5f}, 0.12f),
                 Segment(p, {-0.5f, 0.5f}, {0.5f, -0.5f}, 0.12f));
}

float Link(V p) {
    float box =
        Cut(Box(p, {-0.1f, -0.1f}, {0.6f, 0.6f}, 0.12f), Box(p, {-0.1f, -0.1f}, {0.44f, 0.44f}, 0.02f));
    // Opens the frame's upper right corner, from 0.03 up on both axes, to make room for the arrow.
    box = Cut(box, Box(p, {0.45f, 0.45f}, {0.42f, 0.42f}, 0.f));
    const float arrow = Union(Segment(p, {-0.05f, -0.05f}, {0.7f, 0.7f}, 0.1f),
                              Union(Segment(p, {0.25f, 0.72f}, {0.72f, 0.72f}, 0.1f),
                                    Segment(p, {0.72f, 0.25f}, {0.72f, 0.72f}, 0.1f)));
    return Union(box, arrow);
}

float Check(V p) {
    return Union(Segment(p, {-0.55f, 0.0f}, {-0.15f, -0.42f}, 0.14f),
                 Segment(p, {-0.15f, -0.42f}, {0.6f, 0.45f}, 0.14f));
}

// Three sliders: the developer's switches.
float Tools(V p) {
    float d = 1e9f;
    const float ys[3] = {0.5f, 0.f, -0.5f}, knobs[3] = {-0.3f, 0.35f, -0.05f};
    for (int i = 0; i < 3; ++i) {
        d = Union(d, Segment(p, {-0.7f, ys[i]}, {0.7f, ys[i]}, 0.07f));
        d = Union(d, Circle(p, {knobs[i], ys[i]}, 0.17f));
    }
    return d;
}

float Distance(MenuIcon icon, V p) {
    switch (icon) {
        case MenuIcon::Looks:
            return Palette(p);
        case MenuIcon::Settings:
            return Gear(p);
        case MenuIcon::Refill:
            return Refill(p);
        case MenuIcon::Auto:
            return AutoTap(p);
        case MenuIcon::Next:
            return Chevron(p, true);
        case MenuIcon::Close:
            return Close(p);
        case MenuIcon::Left:
            return Chevron(p, false);
        case MenuIcon::Right:
            return Chevron(p, true);
        case MenuIcon::Link:
            return Link(p);
        case MenuIcon::Check:
            return Check(p);
        case MenuIcon::Tools:
            return Tools(p);
        case MenuIcon::Count:
            break;
    }
    // Far outside any shape, so such a value gives a fully transparent image.
    return 1e9f;
}

}  // namespace

pf::Image RasterizeMenuIcon(MenuIcon icon, int size) {
    // Transparent pixels are white too, so bilinear filtering does not darken the edges.
    pf::Image img = pf::Image::Filled(size, size, 255, 255, 255, 0);
    const float px = 2.f / static_cast<float>(size);  // one pixel in icon units
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Rows top first; icon y grows upward.
            const V p{(static_cast<float>(x) + 0.5f) * px - 1.f, 1.f - (static_cast<float>(y) + 0.5f) * px};
            // Distance over px is the distance in pixels, giving an edge one pixel wide: 0.5 pixel
            // inside is full, on the outline half (alpha 128), 0.5 pixel outside nothing.
            const float cover = std::clamp(0.5f - Distance(icon, p) / px, 0.f, 1.f);
            img.rgba[(static_cast<size_t>(y) * size + x) * 4 + 3] =
                static_cast<uint8_t>(std::lround(cover * 255.f));
        }
    }
    return img;
}

std::shared_ptr<pf::Texture> MenuIconTexture(MenuIcon icon) {
    static std::array<std::shared_ptr<pf::Texture>, static_cast<size_t>(MenuIcon::Count)> cache;
    // The icon is used directly as the index, so it must be below Count.
    std::shared_ptr<pf::Texture>& t = cache[static_cast<size_t>(icon)];
    // Without a graphics device the slot stays empty and null is returned; a later call tries
    // again.
    if (!t && pf::GfxDevice::current()) {
        t = pf::Texture::FromImage(
            RasterizeMenuIcon(icon, 128),
            {pf::TextureFormat::RGBA8, pf::FilterMode::Bilinear, pf::WrapMode::Clamp, true});
    }
    return t;
}
