#pragma once
// Game objects: named, tagged nodes of the scene tree that carry components.
//
// A game object always has a Transform (a RectTransform when made with CreateUI) as its first
// component. It belongs to one scene (sceneIndex): a root takes the scene being built, or the
// active scene; a child takes its parent's. DontDestroyOnLoad moves a whole tree (from its root)
// to the persistent scene, which single-mode loads leave alone.
//
// Activation: SetActive(false) runs OnDisable depth first, parent before children, and stops the
// tasks of the subtree; SetActive(true) runs Awake (first time) and OnEnable, parent first.
// Destruction (Object::Destroy / DestroyImmediate) first deactivates the subtree as above, then
// runs OnDestroy parent first, depth first, then frees it all; during those callbacks every
// object of the subtree is still reachable.
//
// Searches see dying-but-not-yet-destroyed objects. Depth-first means: the object itself, then
// each child's subtree in sibling order. Roots are visited in creation (root sibling) order.
// Threading: main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace pf {

class RectTransform;

class GameObject final : public Object {
public:
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    // A game object whose transform is a RectTransform.
    static GameObject* CreateUI(std::string name, GameObject* parent = nullptr);

    Transform* transform() const { return _transform; }
    RectTransform* rectTransform() const;  // nullptr unless made with CreateUI

    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    void SetActive(bool active);
    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }

    // Constructs T in place; Awake and OnEnable run before this returns when the object is active.
    // Returns nullptr on a dead object (the arguments are dropped).
    template <class T, class... A>
    T* AddComponent(A&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;  // clears out first
    // Self first, then depth first. Without includeInactive only active objects are searched.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // Self first, then up the parents.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    const std::vector<Component*>& components() const { return _components; }
    // Tree shortcuts through the transform.
    GameObject* parentObject() const;
    int childCount() const;
    GameObject* GetChildObject(int index) const;  // nullptr out of range

    // First active game object with the tag, or nullptr.
    static GameObject* FindWithTag(std::string_view tag);
    static void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out);
    // First active game object with the name, or nullptr.
    static GameObject* Find(std::string_view name);
    static void DontDestroyOnLoad(GameObject* obj);
    int sceneIndex() const { return _sceneIndex; }

    // Visits this object and its descendants depth first; stops when f returns true.
    template <class F>
    bool VisitDepthFirst(bool includeInactive, F&& f) const;

private:
    friend struct detail::SceneAccess;
    GameObject();
    Component* AttachComponent(std::unique_ptr<Component> c);

    Transform* _transform = nullptr;
    std::vector<Component*> _components;
    std::string _tag = "Untagged";
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    int _sceneIndex = 0;
};

// The root objects of all loaded scenes (persistent ones included), in order.
const std::vector<GameObject*>& RootGameObjects();

// First active and enabled component of type T in the loaded scenes (with includeInactive, the
// first one at all), depth first over the roots.
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false);

// ---------------------------------------------------------------------------------------------
// Template definitions

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    static_assert(!std::is_base_of_v<Transform, T>, "a game object has exactly one transform");
    return static_cast<T*>(AttachComponent(std::make_unique<T>(std::forward<A>(args)...)));
}

template <class T>
T* GameObject::GetComponent() const {
    for (Component* c : _components)
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    out.clear();
    for (Component* c : _components)
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
}

template <class F>
bool GameObject::VisitDepthFirst(bool includeInactive, F&& f) const {
    if (!includeInactive && !_activeInHierarchy) return false;
    if (f(const_cast<GameObject*>(this))) return true;
    const int n = childCount();
    for (int i = 0; i < n; ++i)
        if (GetChildObject(i)->VisitDepthFirst(includeInactive, f)) return true;
    return false;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitDepthFirst(includeInactive,
                    [&](GameObject* g) { return (found = g->GetComponent<T>()) != nullptr; });
    return found;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    VisitDepthFirst(includeInactive, [&](GameObject* g) {
        for (Component* c : g->_components)
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return false;
    });
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const GameObject* g = this; g; g = g->parentObject()) {
        if (!includeInactive && !g->activeInHierarchy()) continue;
        if (T* c = g->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    for (GameObject* root : RootGameObjects()) {
        bool hit = root->VisitDepthFirst(includeInactive, [&](GameObject* g) {
            for (Component* c : g->components()) {
                auto* t = dynamic_cast<T*>(c);
                if (t && (includeInactive || c->isActiveAndEnabled())) {
                    found = t;
                    return true;
                }
            }
            return false;
        });
        if (hit) break;
    }
    return found;
}

template <class T>
void FindObjectsOfType(std::vector<T*>& out, bool includeInactive) {
    out.clear();
    for (GameObject* root : RootGameObjects()) {
        root->VisitDepthFirst(includeInactive, [&](GameObject* g) {
            for (Component* c : g->components()) {
                auto* t = dynamic_cast<T*>(c);
                if (t && (includeInactive || c->isActiveAndEnabled())) out.push_back(t);
            }
            return false;
        });
    }
}

template <class T>
T* Component::GetComponent() const {
    return _gameObject ? _gameObject->GetComponent<T>() : nullptr;
}

}  // namespace pf
