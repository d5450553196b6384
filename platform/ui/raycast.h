#pragma once
// Raycasting UI graphics: which graphic is topmost under a screen point.
//
// A graphic can be hit when it is active and enabled, its raycast-target flag is on, its hit test
// accepts the point, and no enabled canvas group on it or above it has its touch flag
// (blocksRaycasts) off. Among those, the topmost in draw order wins: the canvas with the highest
// sortingOrder first, then the graphic drawn last. Alpha plays no part; hidden menus turn their
// touch flag off.
#include "platform/base/types.h"
#include "platform/scene/object.h"

#include <vector>

namespace pf {

class GameObject;
class Graphic;

struct RaycastResult {
    Handle<GameObject> gameObject;
    Handle<Graphic> graphic;
    Vec2 screenPosition{0, 0};
    int sortingOrder = 0;
    int depth = 0;  // draw position within its canvas, larger is nearer the top

    GameObject* go() const { return gameObject.Get(); }
    bool isValid() const { return gameObject.Get() != nullptr; }
    void Clear() { *this = RaycastResult{}; }
};

// The topmost hit; false (and `out` cleared) when nothing is hit. Allocates nothing.
bool RaycastFirst(Vec2 screenPoint, RaycastResult& out);
// Every hit, topmost first.
void RaycastAll(Vec2 screenPoint, std::vector<RaycastResult>& out);

}  // namespace pf
