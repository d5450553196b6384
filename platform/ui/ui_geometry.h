#pragma once
// Pure geometry of UI graphics: plain and filled rectangles and ring arcs, written into a
// UIMeshBuilder in the graphic's local space. No scene access, so every shape can be tested alone.
//
// Angles are degrees measured counter-clockwise from the +x direction (y up). Fill amounts are
// clamped to 0..1; a zero amount or an empty rectangle adds nothing.
#include "platform/ui/ui_mesh.h"

namespace pf {

enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };

// Where a fill starts. Horizontal uses Left/Right, Vertical Bottom/Top, Radial360 all four
// (the direction from the centre at which the swept area begins).
enum class FillOrigin : uint8_t { Bottom, Right, Top, Left };

// Maps a point of `rect` linearly onto `uv`.
Vec2 UvInRect(Vec2 p, const Rect& rect, const Rect& uv);

void AddFilledRect(UIMeshBuilder& mb, const Rect& rect, const Rect& uv, Rgba color, FillMethod method,
                   FillOrigin origin, bool clockwise, float amount);

// A pie of `rect` swept from `startDeg` over `sweepDeg` (positive counter-clockwise), bounded by
// the rectangle's edges. Triangles fan out of the centre, split at the corners so edges stay exact.
void AddRadialFill(UIMeshBuilder& mb, const Rect& rect, const Rect& uv, Rgba color, float startDeg,
                   float sweepDeg);

struct RingArc {
    Vec2 center{0, 0};
    float outerRadius = 0;
    float innerRadius = 0;
    float startDeg = 0;
    float coverFraction = 1;  // 0..1 of a full turn
    bool clockwise = false;
    float divide = 0.01f;     // fraction of a turn per segment; segments = ceil(cover / divide)
};

// Number of segments an arc is built from (0 for an empty arc).
int RingArcSegments(const RingArc& arc);

// Adds the arc as one quad per segment; uv maps the point through `uvOf(p)` given as a rect pair.
void AddRingArc(UIMeshBuilder& mb, const RingArc& arc, const Rect& posRect, const Rect& uv, Rgba color);

}  // namespace pf
