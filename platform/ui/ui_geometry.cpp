/*
 * Builds triangles for partly filled rectangles and ring arcs. AddFilledRect crops the rect and
 * its uv for straight fills and hands partial radial fills to AddRadialFill, which fans triangles
 * out from the centre. AddRingArc lays a strip between two radii, with RingArcSegments choosing
 * its subdivision. Angles are in degrees, counter-clockwise from the right, and UvInRect maps
 * generated points to texture coordinates.
 */
#include "platform/ui/ui_geometry.h"

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.f;

float Clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

// Point where the ray from the centre at `deg` leaves the rectangle.
Vec2 EdgePoint(const Rect& r, float deg) {
    // The ray leaves through whichever side it reaches first, hence the smaller distance. For half
    // sizes 50 and 25 at 45 degrees, tx is about 70.7 and ty about 35.4, so the point lies 25
    // right of and 25 above the centre. A ray parallel to a side gets an infinite distance to it.
    Vec2 c = r.center();
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    float cs = std::cos(deg * kDegToRad), sn = std::sin(deg * kDegToRad);
    float tx = std::fabs(cs) > 1e-7f ? hw / std::fabs(cs) : INFINITY;
    float ty = std::fabs(sn) > 1e-7f ? hh / std::fabs(sn) : INFINITY;
    float t = std::min(tx, ty);
    return {c.x + cs * t, c.y + sn * t};
}

float OriginDeg(FillOrigin o) {
    switch (o) {
        case FillOrigin::Right: return 0.f;
        case FillOrigin::Top: return 90.f;
        case FillOrigin::Left: return 180.f;
        case FillOrigin::Bottom: return 270.f;
    }
    return 270.f;
}

}  // namespace

Vec2 UvInRect(Vec2 p, const Rect& rect, const Rect& uv) {
    // The fraction is not clamped, so points outside the rect map outside uv. A zero-sized side
    // uses fraction 0 to avoid dividing by zero.
    float fx = rect.width != 0.f ? (p.x - rect.x) / rect.width : 0.f;
    float fy = rect.height != 0.f ? (p.y - rect.y) / rect.height : 0.f;
    return {uv.x + fx * uv.width, uv.y + fy * uv.height};
}

void AddRadialFill(UIMeshBuilder& mb, const Rect& rect, const Rect& uv, Rgba color, float startDeg,
                   float sweepDeg) {
    if (sweepDeg == 0.f || rect.width <= 0.f || rect.height <= 0.f) return;
    sweepDeg = std::clamp(sweepDeg, -360.f, 360.f);
    const Vec2 c = rect.center();
    // Corner angles follow the aspect ratio: a square has them at 45, 135, 225 and 315 degrees.
    const float cornerDeg = std::atan2(rect.height, rect.width) / kDegToRad;  // first-quadrant corner
    const float corners[4] = {cornerDeg, 180.f - cornerDeg, 180.f + cornerDeg, 360.f - cornerDeg};

    // Break points: start, every corner strictly inside the sweep, end. At most 6 of them.
    float pts[6];
    // Without a break at each corner, a triangle would cut straight across it and lose part of the
    // rect.
    int n = 0;
    pts[n++] = startDeg;
    const float lo = std::min(startDeg, startDeg + sweepDeg), hi = std::max(startDeg, startDeg + sweepDeg);
    // A sweep of at most one turn passes at most four corners.
    float found[4];
    int nf = 0;
    // The sweep can run below 0 or past 360 degrees, so each corner is also tried whole turns
    // away. On a square, start 90 with sweep -270 covers -180 to 90 and finds -135, -45 and 45.
    for (int turn = -2; turn <= 2; ++turn) {
        for (float cd : corners) {
            float a = cd + 360.f * static_cast<float>(turn);
            if (a > lo && a < hi && nf < 4) found[nf++] = a;
        }
    }
    // Order the corners along the sweep (insertion sort: four entries at most).
    const float dir = sweepDeg < 0.f ? -1.f : 1.f;
    // Multiplying by dir makes a negative sweep sort in descending order, so that example becomes
    // 45, -45, -135 and the fan advances from start to end.
    for (int i = 1; i < nf; ++i) {
        for (int j = i; j > 0 && found[j] * dir < found[j - 1] * dir; --j) std::swap(found[j], found[j - 1]);
    }
    for (int i = 0; i < nf; ++i) pts[n++] = found[i];
    pts[n++] = startDeg + sweepDeg;

    const uint32_t ic = mb.AddVertex(c, UvInRect(c, rect, uv), color);
    // Each pair of neighbouring break points forms one triangle with the centre; the example's
    // five points give four.
    for (int i = 0; i + 1 < n; ++i) {
        Vec2 a = EdgePoint(rect, pts[i]), b = EdgePoint(rect, pts[i + 1]);
        uint32_t ia = mb.AddVertex(a, UvInRect(a, rect, uv), color);
        uint32_t ib = mb.AddVertex(b, UvInRect(b, rect, uv), color);
        mb.AddTriangle(ic, ia, ib);
    }
}

void AddFilledRect(UIMeshBuilder& mb, const Rect& rect, const Rect& uv, Rgba color, FillMethod method,
                   FillOrigin origin, bool clockwise, float amount) {
    amount = Clamp01(amount);
    if (amount <= 0.f || rect.width <= 0.f || rect.height <= 0.f) return;
    switch (method) {
        case FillMethod::Horizontal: {
            Rect r = rect, t = uv;
            r.width *= amount;
            t.width *= amount;
            // Position and uv shift together, so the image is revealed rather than squeezed. With
            // x 0, width 200 and amount 0.25, a fill from the right covers 150 to 200 and samples
            // the last quarter of uv.
            if (origin == FillOrigin::Right) {
                r.x = rect.xMax() - r.width;
                t.x = uv.xMax() - t.width;
            }
            mb.AddRect(r, t, color);
            return;
        }
        case FillMethod::Vertical: {
            Rect r = rect, t = uv;
            r.height *= amount;
            t.height *= amount;
            if (origin == FillOrigin::Top) {
                r.y = rect.yMax() - r.height;
                t.y = uv.yMax() - t.height;
            }
            mb.AddRect(r, t, color);
            return;
        }
        case FillMethod::Radial360:
            // A full turn covers the whole rect, so it needs no fan.
            if (amount >= 1.f) {
                mb.AddRect(rect, uv, color);
                return;
            }
            // From the top, clockwise, an amount of 0.25 starts at 90 degrees and sweeps -90,
            // ending at the right.
            AddRadialFill(mb, rect, uv, color, OriginDeg(origin), (clockwise ? -360.f : 360.f) * amount);
            return;
    }
}

int RingArcSegments(const RingArc& arc) {
    float cover = Clamp01(arc.coverFraction);
    if (cover <= 0.f || arc.outerRadius <= 0.f) return 0;
    // The floor prevents division by zero and limits a full ring to about 10000 segments.
    float divide = arc.divide > 1e-4f ? arc.divide : 1e-4f;
    // A tiny epsilon keeps 0.5 / 0.05 from rounding up to 11 segments.
    return std::max(1, static_cast<int>(std::ceil(cover / divide - 1e-4f)));
}

void AddRingArc(UIMeshBuilder& mb, const RingArc& arc, const Rect& posRect, const Rect& uv, Rgba color) {
    const int segs = RingArcSegments(arc);
    if (segs == 0) return;
    const float sweep = Clamp01(arc.coverFraction) * 360.f * (arc.clockwise ? -1.f : 1.f);
    // Segments share the sweep equally: cover 0.25 with divide 0.1 rounds 2.5 up to 3, so each
    // spans 30 degrees.
    const float step = sweep / static_cast<float>(segs);
    // An inner radius of 0 turns the ring into a pie slice, and one above the outer radius
    // collapses it to zero thickness.
    const float rin = std::clamp(arc.innerRadius, 0.f, arc.outerRadius);
    uint32_t prevIn = 0, prevOut = 0;
    // Runs once more than there are segments, because the strip needs a vertex pair at both ends;
    // 3 segments use 4 pairs and 6 triangles.
    for (int i = 0; i <= segs; ++i) {
        float a = (arc.startDeg + step * static_cast<float>(i)) * kDegToRad;
        Vec2 dir{std::cos(a), std::sin(a)};
        Vec2 pin = arc.center + dir * rin, pout = arc.center + dir * arc.outerRadius;
        uint32_t iin = mb.AddVertex(pin, UvInRect(pin, posRect, uv), color);
        uint32_t iout = mb.AddVertex(pout, UvInRect(pout, posRect, uv), color);
        if (i > 0) {
            mb.AddTriangle(prevIn, prevOut, iout);
            mb.AddTriangle(iout, iin, prevIn);
        }
        prevIn = iin;
        prevOut = iout;
    }
}

}  // namespace pf
