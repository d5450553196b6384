#pragma once
// Transform: position, rotation and scale of a game object relative to its parent, and the
// hierarchy itself (parent, ordered children).
//
// Every game object has exactly one Transform (or RectTransform), created with it and destroyed
// with it. World values are computed from the chain of parents on every call (no caches, so
// nothing goes stale); hierarchies here are shallow. Rotations are unit quaternions, angles in
// degrees. Root objects keep their order too: sibling calls on a root order the root list.
// Threading: main thread only.
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "platform/scene/component.h"

namespace pf {

class Transform : public Component {
public:
    Transform();

    virtual Vec3 localPosition() const { return _localPosition; }
    virtual void SetLocalPosition(Vec3 p) { _localPosition = p; }
    Quat localRotation() const { return _localRotation; }
    void SetLocalRotation(Quat q);
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(Vec3 degrees);
    Vec3 localScale() const { return _localScale; }
    void SetLocalScale(Vec3 s) { _localScale = s; }

    Vec3 position() const;
    void SetPosition(Vec3 world);
    Quat rotation() const;
    void SetRotation(Quat world);
    // Product of the scales up the chain; exact without rotated non-uniform parents.
    Vec3 lossyScale() const;

    // Moves this transform under `parent` (nullptr: becomes a root, appended last). With
    // worldPositionStays the world position, rotation and (approximately) scale are kept;
    // otherwise the local values are kept. The object joins the parent's scene, and OnEnable /
    // OnDisable run if its active-in-hierarchy state changes. Returns false, changing nothing,
    // when parent is this transform or one of its descendants, or either side is dead.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* parent() const { return _parent; }
    Transform* root() const;
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;               // nullptr out of range
    Transform* Find(std::string_view childName) const;  // direct child by name

    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the valid range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    Mat4 localMatrix() const;
    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 InverseTransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const;  // rotation only
    Vec3 InverseTransformDirection(Vec3 d) const;
    Vec3 TransformVector(Vec3 v) const;  // rotation and scale

private:
    friend struct detail::SceneAccess;
    Vec3 _localPosition{0.f};
    Quat _localRotation{1.f, 0.f, 0.f, 0.f};
    Vec3 _localScale{1.f};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
};

}  // namespace pf
