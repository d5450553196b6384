/*
 * Passes creation, activation and attaching of components on to SceneAccess, and answers parent
 * and child queries through the object's transform, where the hierarchy is kept. The searches walk
 * the root objects depth-first with a visitor that returns true to end the walk.
 */
#include "platform/scene/game_object.h"

#include "platform/scene/rect_transform.h"
#include "platform/scene/scene_internal.h"

namespace pf {

GameObject::GameObject() = default;

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    return detail::SceneAccess::CreateGameObject(std::move(name), parent, false);
}

GameObject* GameObject::CreateUI(std::string name, GameObject* parent) {
    return detail::SceneAccess::CreateGameObject(std::move(name), parent, true);
}

GameObject* GameObject::parentObject() const {
    Transform* p = _transform ? _transform->parent() : nullptr;
    return p ? p->gameObject() : nullptr;
}

int GameObject::childCount() const {
    return _transform ? _transform->childCount() : 0;
}

GameObject* GameObject::GetChildObject(int index) const {
    Transform* c = _transform ? _transform->GetChild(index) : nullptr;
    return c ? c->gameObject() : nullptr;
}

RectTransform* GameObject::rectTransform() const {
    // The cast gives null both for a plain Transform and for a missing one, so the result needs a
    // check before use.
    return dynamic_cast<RectTransform*>(_transform);
}

void GameObject::SetActive(bool active) {
    detail::SceneAccess::SetActive(this, active);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    return detail::SceneAccess::Attach(this, std::move(c));
}

namespace {
// Returns the first match in root order, or null. The assignment inside the visitor stores the
// match and, being non-null, also serves as the stop signal, after which the break skips the
// remaining roots.
template <class Pred>
GameObject* FindFirstActive(Pred pred) {
    GameObject* found = nullptr;
    for (GameObject* root : RootGameObjects())
        if (root->VisitDepthFirst(false, [&](GameObject* g) { return pred(g) && (found = g); })) break;
    return found;
}
}  // namespace

GameObject* GameObject::FindWithTag(std::string_view tag) {
    return FindFirstActive([&](GameObject* g) { return g->CompareTag(tag); });
}

void GameObject::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) {
    // Cleared first, so a caller can reuse one vector without old results piling up.
    out.clear();
    for (GameObject* root : RootGameObjects())
        root->VisitDepthFirst(false, [&](GameObject* g) {
            if (g->CompareTag(tag)) out.push_back(g);
            // Returning false keeps the walk going, so later matches are collected too.
            return false;
        });
}

GameObject* GameObject::Find(std::string_view name) {
    return FindFirstActive([&](GameObject* g) { return g->name() == name; });
}

void GameObject::DontDestroyOnLoad(GameObject* obj) {
    detail::SceneAccess::DontDestroyOnLoad(obj);
}

// Hands out a reference to the live list, so code that adds or removes roots while looping over it
// should loop over a copy.
const std::vector<GameObject*>& RootGameObjects() {
    return detail::GetWorld().roots;
}

}  // namespace pf
