#pragma once
// CanvasScaler: picks the canvas scale factor (screen pixels per canvas unit) from the screen size.
//
//   ConstantPixelSize    factor = scaleFactor
//   ScaleWithScreenSize  against a reference resolution (rw, rh):
//     MatchWidthOrHeight factor = 2 ^ lerp(log2(W / rw), log2(H / rh), match)
//     Expand             factor = min(W / rw, H / rh)   (the reference fits inside the screen)
//     Shrink             factor = max(W / rw, H / rh)   (the reference covers the screen)
// A zero or negative size or reference gives factor 1, so a canvas never collapses.
#include "platform/base/types.h"
#include "platform/scene/component.h"

namespace pf {

enum class ScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode : uint8_t { MatchWidthOrHeight, Expand, Shrink };

float ComputeCanvasScale(ScaleMode mode, ScreenMatchMode match, Vec2 screen, Vec2 reference, float matchWidthOrHeight,
                         float constantScale);

class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    Vec2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0.f;  // 0 width, 1 height
    float scaleFactor = 1.f;         // ConstantPixelSize

    void SetReferenceResolution(Vec2 r) { referenceResolution = r; }
    float ScaleFor(Vec2 screen) const {
        return ComputeCanvasScale(uiScaleMode, screenMatchMode, screen, referenceResolution, matchWidthOrHeight,
                                  scaleFactor);
    }
};

}  // namespace pf
