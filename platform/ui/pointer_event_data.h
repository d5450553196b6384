#pragma once
// PointerEventData: one record per active pointer in an input module's pointer table.
//
// Targets are kept as handles, so a record that outlives its objects simply sees none. Assigning
// pressTarget moves the previous value into lastPressTarget. Positions are screen pixels with
// the origin at the bottom-left; clickTime is real (unscaled) seconds since start.
#include "platform/base/types.h"
#include "platform/scene/object.h"
#include "platform/ui/raycast.h"

namespace pf {

class GameObject;

enum class PointerButton : uint8_t { Left, Right, Middle };

class PointerEventData {
public:
    int pointerId = 0;
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
    Vec2 pressPosition{0, 0};
    float clickTime = 0;
    bool dragging = false;
    RaycastResult currentHit;
    RaycastResult pressHit;
    Vec2 scrollDelta{0, 0};
    PointerButton button = PointerButton::Left;

    GameObject* rawPressTarget() const { return _rawPress.Get(); }
    void SetRawPressTarget(GameObject* go) { _rawPress = Handle<GameObject>(go); }
    GameObject* pressTarget() const { return _press.Get(); }
    void SetPressTarget(GameObject* go) {
        _lastPress = _press;
        _press = Handle<GameObject>(go);
    }
    GameObject* lastPressTarget() const { return _lastPress.Get(); }
    GameObject* dragTarget() const { return _drag.Get(); }
    void SetDragTarget(GameObject* go) { _drag = Handle<GameObject>(go); }
    GameObject* enterObject() const { return _enter.Get(); }
    void SetEnterObject(GameObject* go) { _enter = Handle<GameObject>(go); }

    bool IsPointerMoving() const { return delta.x * delta.x + delta.y * delta.y > 0.f; }
    // Back to a fresh record (the table reuses records).
    void Reset(int id) {
        *this = PointerEventData{};
        pointerId = id;
    }

private:
    Handle<GameObject> _rawPress, _press, _lastPress, _drag, _enter;
};

}  // namespace pf
