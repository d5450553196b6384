/*
 * Builds meshes for partly filled rectangles and ring arcs and checks them by area, bounds, vertex
 * layout and texture coordinates. Two helpers reduce a mesh to its total triangle area and to
 * whether it stays inside a rectangle, so the fill checks need not know how a shape is cut into
 * triangles. The ring checks do rely on vertex order: inner and outer points alternate from the
 * start angle to the end angle. The mesh builder only collects, so a new one is used wherever a
 * mesh is measured on its own.
 */
#include "platform/ui/ui_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pf {
namespace {

float MeshArea(const UIMeshBuilder& mb) {
    float a = 0;
    // Written as i + 2 < size so that an empty index list does not wrap around below zero.
    for (size_t i = 0; i + 2 < mb.indices.size(); i += 3) {
        Vec2 p0 = mb.vertices[mb.indices[i]].pos, p1 = mb.vertices[mb.indices[i + 1]].pos,
             p2 = mb.vertices[mb.indices[i + 2]].pos;
        // Half the cross product of two edges. The absolute value makes winding irrelevant, and
        // overlapping triangles count twice, so a mesh that covers an area twice comes out too
        // large.
        a += std::fabs((p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y)) * 0.5f;
    }
    return a;
}

bool AllInside(const UIMeshBuilder& mb, const Rect& r) {
    for (const UIVertex& v : mb.vertices) {
        // Checking the vertices is enough, because a triangle with all corners in a rectangle lies
        // wholly inside it. An empty mesh passes as well.
        if (v.pos.x < r.xMin() - 1e-3f || v.pos.x > r.xMax() + 1e-3f || v.pos.y < r.yMin() - 1e-3f ||
            v.pos.y > r.yMax() + 1e-3f)
            return false;
    }
    return true;
}

TEST(UiGeometry, FilledAreaFollowsAmountForEveryMethod) {
    const Rect r{-50, -20, 100, 40};  // not square: corners are not at 45 degrees
    const Rect uv{0, 0, 1, 1};
    struct Case {
        FillMethod m;
        FillOrigin o;
        bool cw;
        float amount;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, FillOrigin::Left, false, 0.3f},
        {FillMethod::Horizontal, FillOrigin::Right, false, 0.7f},
        {FillMethod::Vertical, FillOrigin::Bottom, false, 0.25f},
        {FillMethod::Vertical, FillOrigin::Top, false, 1.0f},
        {FillMethod::Radial360, FillOrigin::Bottom, true, 0.1f},
        {FillMethod::Radial360, FillOrigin::Top, false, 0.5f},
        {FillMethod::Radial360, FillOrigin::Left, true, 0.75f},
        {FillMethod::Radial360, FillOrigin::Right, false, 0.999f},
        {FillMethod::Radial360, FillOrigin::Bottom, true, 1.0f},
        {FillMethod::Radial360, FillOrigin::Bottom, true, 1.7f},  // clamped to a full rect
    };
    for (const Case& c : cases) {
        UIMeshBuilder mb;
        AddFilledRect(mb, r, uv, Rgba(1), c.m, c.o, c.cw, c.amount);
        // The full rectangle measures 4000, so 0.3 expects 1200, and 1.7 is capped to expect 4000.
        const float want = std::min(c.amount, 1.f) * r.width * r.height;
        // The radial pie over a rectangle is not proportional to its angle except at quarter
        // turns; half and full turns are exact, the others only need to stay in range.
        if (c.m != FillMethod::Radial360 || c.amount == 0.5f || c.amount >= 1.f) {
            // A half turn is exact because any line through the centre splits a rectangle into
            // equal halves.
            EXPECT_NEAR(MeshArea(mb), want, 0.5f) << int(c.m) << " " << c.amount;
        }
        EXPECT_TRUE(AllInside(mb, r)) << int(c.m) << " " << c.amount;
    }
}

TEST(UiGeometry, RadialFillOnSquareIsProportionalAndStartsAtOrigin) {
    const Rect r{0, 0, 10, 10};
    for (float amount : {0.05f, 0.125f, 0.3f, 0.6f, 0.9f}) {
        UIMeshBuilder mb;
        AddFilledRect(mb, r, {0, 0, 1, 1}, Rgba(1), FillMethod::Radial360, FillOrigin::Top, true, amount);
        // On a square the area follows the angle only roughly between the eighth turns, hence the
        // wide margin: at 0.3 the area may lie about 9 either side of 30.
        EXPECT_NEAR(MeshArea(mb), amount * 100.f, 0.05f + amount * 100.f * 0.3f) << amount;
    }
    // A clockwise eighth from the top covers the region right of the top centre only.
    UIMeshBuilder mb;
    AddFilledRect(mb, r, {0, 0, 1, 1}, Rgba(1), FillMethod::Radial360, FillOrigin::Top, true, 0.125f);
    // An eighth turn runs from the top centre to the corner, a right triangle with legs of 5: 5 *
    // 5 / 2 = 12.5, exactly an eighth of 100.
    EXPECT_NEAR(MeshArea(mb), 12.5f, 1e-3f);
    for (const UIVertex& v : mb.vertices) EXPECT_GE(v.pos.x, 5.f - 1e-4f);
}

TEST(UiGeometry, EmptyInputsAddNothing) {
    // One builder takes all four calls, so a single stray vertex from any of them fails the checks
    // at the end.
    UIMeshBuilder mb;
    AddFilledRect(mb, {0, 0, 10, 10}, {0, 0, 1, 1}, Rgba(1), FillMethod::Radial360, FillOrigin::Top, true, 0.f);
    AddFilledRect(mb, {0, 0, 0, 10}, {0, 0, 1, 1}, Rgba(1), FillMethod::Horizontal, FillOrigin::Left, true, 1.f);
    AddFilledRect(mb, {0, 0, 10, 10}, {0, 0, 1, 1}, Rgba(1), FillMethod::Vertical, FillOrigin::Top, true, -1.f);
    RingArc arc;
    // The radius is valid, so the zero cover alone must be what leaves the ring empty.
    arc.outerRadius = 5;
    arc.coverFraction = 0;
    AddRingArc(mb, arc, {0, 0, 10, 10}, {0, 0, 1, 1}, Rgba(1));
    EXPECT_TRUE(mb.vertices.empty());
    EXPECT_TRUE(mb.indices.empty());
}

TEST(UiGeometry, RingArcSegmentsRadiiAndDirection) {
    struct Case {
        float cover, divide;
        int segments;
    };
    // The count is cover divided by divide, rounded up: 0.26 / 0.25 needs two segments, and a
    // sliver of 0.001 still gets one.
    for (const Case& c : {Case{1.f, 0.01f, 100}, Case{0.5f, 0.05f, 10}, Case{0.26f, 0.25f, 2}, Case{0.001f, 0.1f, 1}}) {
        RingArc arc;
        arc.coverFraction = c.cover;
        arc.divide = c.divide;
        arc.outerRadius = 1;
        EXPECT_EQ(RingArcSegments(arc), c.segments) << c.cover << " / " << c.divide;
    }

    for (bool cw : {false, true}) {
        RingArc arc;
        arc.center = {5, 5};
        arc.outerRadius = 5;
        arc.innerRadius = 3;
        arc.startDeg = 90;  // straight up
        arc.coverFraction = 0.25f;
        arc.divide = 0.125f;  // two segments
        arc.clockwise = cw;
        UIMeshBuilder mb;
        AddRingArc(mb, arc, {0, 0, 10, 10}, {0, 0, 1, 1}, Rgba(1));
        // Two segments have three bounding angles with two points each, so six vertices; each
        // segment is a quad of two triangles, so twelve indices.
        ASSERT_EQ(mb.vertices.size(), 6u);  // inner/outer at three angles
        EXPECT_EQ(mb.indices.size(), 12u);
        for (size_t i = 0; i < mb.vertices.size(); ++i) {
            float d = glm::length(mb.vertices[i].pos - arc.center);
            // Even indices lie on the inner radius of 3, odd ones on the outer radius of 5.
            EXPECT_NEAR(d, i % 2 ? 5.f : 3.f, 1e-4f);
        }
        // Vertex 1 is the outer point at the start angle. 90 degrees points up from (5, 5), which
        // gives (5, 10) in both directions.
        EXPECT_NEAR(mb.vertices[1].pos.x, 5.f, 1e-4f);  // starts at the top
        EXPECT_NEAR(mb.vertices[1].pos.y, 10.f, 1e-4f);
        // A quarter turn ends on the left (counter-clockwise) or on the right (clockwise).
        EXPECT_NEAR(mb.vertices[5].pos.x, cw ? 10.f : 0.f, 1e-4f);
        // Vertex 5 is the outer point at the end angle, level with the centre: (0, 5)
        // counter-clockwise or (10, 5) clockwise. Divided by the width of 10, its x gives the u of
        // 0 or 1 checked below.
        EXPECT_NEAR(mb.vertices[5].pos.y, 5.f, 1e-4f);
        // uv follows the position inside the rect.
        EXPECT_NEAR(mb.vertices[5].uv.x, cw ? 1.f : 0.f, 1e-4f);
    }
}

}  // namespace
}  // namespace pf
