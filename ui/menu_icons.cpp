/*
 * Describes each menu icon as a signed-distance function and turns it into an image or a cached
 * texture. For a sample point, the icon's function combines simple shapes into one distance, which
 * the rasteriser converts to coverage. The shapes lie around the origin, roughly within -1 to 1,
 * with y pointing up.
 */
#include "ui/menu_icons.h"

#include "platform/gfx/gfx_device.h"
#include "platform/gfx/texture.h"
#include "ui/sdf_shapes.h"

#include <array>
#include <cmath>

namespace {

using namespace sdf;
constexpr float kPi = sdf::PI;

// Turns the sample point into each tooth's own frame, so one box on the x axis serves all eight.
// For i = 2 the angle is 90 degrees, and the point (0, 0.72) becomes (0.72, 0), the centre of the
// box.
float Gear(V p) {
    float d = Circle(p, {0, 0}, 0.62f);
    for (int i = 0; i < 8; ++i) {
        const float a = kPi * 2 * static_cast<float>(i) / 8.f;
        const V dir{std::cos(a), std::sin(a)};
        const V q{p.x * dir.x + p.y * dir.y, -p.x * dir.y + p.y * dir.x};
        d = Union(d, Box(q, {0.72f, 0}, {0.2f, 0.15f}, 0.05f));
    }
    return Cut(d, Circle(p, {0, 0}, 0.28f));
}

float Palette(V p) {
    // Four drops in a square: the looks.
    float d = 1e9f;
    // Centres 0.84 apart with a radius of 0.3 leave a gap of 0.24 between neighbours.
    const V c[4] = {{-0.42f, 0.42f}, {0.42f, 0.42f}, {-0.42f, -0.42f}, {0.42f, -0.42f}};
    for (V q : c) d = Union(d, Circle(p, q, 0.3f));
    return d;
}

float Refill(V p) {
    // The arc runs from 63 to 351 degrees, leaving a gap of 72 degrees for the arrow head.
    const float arc = Arc(p, {0, 0}, 0.62f, 0.11f, 0.35f * kPi, 1.95f * kPi);
    // Repeats the arc's start angle and radius, so change them together. The head's corner offsets
    // are fixed and do not turn with the angle.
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
    const float s = right ? 1.f : -1.f;
    return Union(Segment(p, {-0.2f * s, 0.55f}, {0.3f * s, 0}, 0.13f),
                 Segment(p, {0.3f * s, 0}, {-0.2f * s, -0.55f}, 0.13f));
}

// The right-pointing chevron turned a quarter: down (or up).
float ChevronDown(V p, bool down) {
    // Turns the sample point, not the shape: for down, (0, -0.3) becomes (0.3, 0), the tip of the
    // right-pointing chevron.
    return Chevron(down ? V{-p.y, p.x} : V{p.y, p.x}, true);
}

float Close(V p) {
    return Union(Segment(p, {-0.5f, -0.5f}, {0.5f, 0.5f}, 0.12f),
                 Segment(p, {-0.5f, 0.5f}, {0.5f, -0.5f}, 0.12f));
}

float Link(V p) {
    float box =
        Cut(Box(p, {-0.1f, -0.1f}, {0.6f, 0.6f}, 0.12f), Box(p, {-0.1f, -0.1f}, {0.44f, 0.44f}, 0.02f));
    // Opens the frame's upper right corner. This must come before the arrow is added, because the
    // arrow passes through the same region.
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
    // A huge distance is the neutral start for a union: the first shape replaces it.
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
        case MenuIcon::Up:
            return ChevronDown(p, false);
        case MenuIcon::Down:
            return ChevronDown(p, true);
        case MenuIcon::Count:
            break;
    }
    // Far outside any shape, so a value without a drawing gives an empty image. A new icon needs
    // its own case above.
    return 1e9f;
}

}  // namespace

pf::Image RasterizeMenuIcon(MenuIcon icon, int size) {
    return RasterizeAlpha(size, [icon](V p, float px) { return Coverage(Distance(icon, p), px); });
}

// The icon must be a real one, not Count, because it indexes an array of Count entries. Without a
// device nothing is stored, so a later call tries again.
std::shared_ptr<pf::Texture> MenuIconTexture(MenuIcon icon) {
    static std::array<std::shared_ptr<pf::Texture>, static_cast<size_t>(MenuIcon::Count)> cache;
    std::shared_ptr<pf::Texture>& t = cache[static_cast<size_t>(icon)];
    if (!t && pf::GfxDevice::current()) {
        t = pf::Texture::FromImage(
            RasterizeMenuIcon(icon, 128),
            {pf::TextureFormat::RGBA8, pf::FilterMode::Bilinear, pf::WrapMode::Clamp, true});
    }
    return t;
}
