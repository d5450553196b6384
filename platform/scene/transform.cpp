/*
 * Computes world values by walking the parent chain on each call and forwards hierarchy changes to
 * SceneAccess, which also keeps the root order. World getters recurse through _parent; world
 * setters convert into the parent's space and store through the local setters. Points pass through
 * the full matrix, directions through the rotation alone.
 */
#include "platform/scene/transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/scene_internal.h"

namespace pf {

Transform::Transform() = default;

void Transform::SetLocalRotation(Quat q) {
    // A zero-length quaternion cannot be normalized, so it becomes the identity.
    const float len = glm::length(q);
    _localRotation = len > 0.f ? q / len : Quat(1.f, 0.f, 0.f, 0.f);
}

Vec3 Transform::localEulerAngles() const {
    return glm::degrees(glm::eulerAngles(_localRotation));
}

// Z, then X, then Y, like the usual engine convention for Euler angles.
void Transform::SetLocalEulerAngles(Vec3 degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    SetLocalRotation(qy * qx * qz);
}

Vec3 Transform::position() const {
    return _parent ? _parent->TransformPoint(localPosition()) : localPosition();
}

void Transform::SetPosition(Vec3 world) {
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(world) : world);
}

Quat Transform::rotation() const {
    return _parent ? _parent->rotation() * _localRotation : _localRotation;
}

void Transform::SetRotation(Quat world) {
    // World rotation is parent * local, so local is inverse(parent) * world.
    SetLocalRotation(_parent ? glm::inverse(_parent->rotation()) * world : world);
}

Vec3 Transform::lossyScale() const {
    return _parent ? _parent->lossyScale() * _localScale : _localScale;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    return detail::SceneAccess::SetParent(this, parent, worldPositionStays);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->_parent) t = t->_parent;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // Starting at this transform makes it count as its own child, which SceneAccess::SetParent
    // relies on to refuse parenting an object to itself.
    for (const Transform* t = this; t; t = t->_parent)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return _children[static_cast<size_t>(index)];
}

// Among children with equal names the first in sibling order wins.
Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : _children)
        if (c->gameObject()->name() == childName) return c;
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    return detail::SceneAccess::GetSiblingIndex(this);
}
void Transform::SetSiblingIndex(int index) {
    detail::SceneAccess::SetSiblingIndex(this, index);
}
void Transform::SetAsLastSibling() {
    // SceneAccess clamps this large index to the list size, so the item lands last.
    SetSiblingIndex(1 << 30);
}

Mat4 Transform::localMatrix() const {
    // Scale applies first, then rotation, then translation: with scale 2 and position 5,
    // unrotated, a point at 1 lands at 7. localPosition() is virtual, so an override takes part.
    Mat4 m = glm::translate(Mat4(1.f), localPosition());
    m *= glm::mat4_cast(_localRotation);
    return glm::scale(m, _localScale);
}

Mat4 Transform::localToWorldMatrix() const {
    return _parent ? _parent->localToWorldMatrix() * localMatrix() : localMatrix();
}

Mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

Vec3 Transform::TransformPoint(Vec3 p) const {
    return Vec3(localToWorldMatrix() * Vec4(p, 1.f));
}
Vec3 Transform::InverseTransformPoint(Vec3 p) const {
    return Vec3(worldToLocalMatrix() * Vec4(p, 1.f));
}
Vec3 Transform::TransformDirection(Vec3 d) const {
    return rotation() * d;
}
Vec3 Transform::InverseTransformDirection(Vec3 d) const {
    return glm::inverse(rotation()) * d;
}
Vec3 Transform::TransformVector(Vec3 v) const {
    // w = 0 leaves the translation out, where TransformPoint uses 1 to include it.
    return Vec3(localToWorldMatrix() * Vec4(v, 0.f));
}

}  // namespace pf
