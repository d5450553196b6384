#pragma once
// CanvasGroup: a per-object UI setting whose alpha multiplies the opacity of everything drawn at
// and below its object, and whose touch flag (blocksRaycasts) decides whether that subtree can be
// hit by raycasts at all. `interactable` is kept for controls that want a second flag; raycasting
// ignores it.
//
// A change of any setting (or enabling/disabling the group) is reported synchronously to every
// component implementing ICanvasGroupChangedHandler on the group's object and on every object
// below it, depth first, each object before its children. A handler may change another group from
// inside the report; that nested report runs to its end before the outer one continues.
// Main thread only.
#include "platform/scene/component.h"

namespace pf {

class GameObject;
class Transform;

class ICanvasGroupChangedHandler {
public:
    virtual ~ICanvasGroupChangedHandler() = default;
    virtual void OnCanvasGroupChanged() = 0;
};

class CanvasGroup : public Component {
public:
    float alpha() const { return _alpha; }
    void SetAlpha(float a);
    bool blocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool on);
    bool interactable() const { return _interactable; }
    void SetInteractable(bool on);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float _alpha = 1.f;
    bool _blocksRaycasts = true;
    bool _interactable = true;
};

// Sends OnCanvasGroupChanged to `root` and everything below it (active objects only).
void NotifyCanvasGroupChanged(GameObject* root);

// The product of the alphas of the enabled groups from `t` up to the top of its hierarchy.
float GroupAlphaOf(Transform* t);
// False when an enabled group on `t` or above it has its touch flag off.
bool GroupsAllowRaycast(Transform* t);

}  // namespace pf
