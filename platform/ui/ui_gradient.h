#pragma once
// UIGradient: a rectangle whose colour runs linearly from one edge to the opposite one (`from`
// at the bottom or left edge, `to` at the top or right), tinted by the graphic's colour. Used for
// fades over other graphics; it catches no touches unless asked.
#include "platform/ui/graphic.h"

namespace pf {

class UIGradient : public Graphic {
public:
    enum class Direction : uint8_t { Vertical, Horizontal };

    UIGradient() { _raycastTarget = false; }

    Rgba from{1, 1, 1, 1};
    Rgba to{1, 1, 1, 0};
    Direction direction = Direction::Vertical;

    void SetColors(Rgba bottomOrLeft, Rgba topOrRight) {
        from = bottomOrLeft;
        to = topOrRight;
    }
    void PopulateMesh(UIMeshBuilder& mb) override;
};

}  // namespace pf
