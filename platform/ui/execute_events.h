#pragma once
// Dispatch of UI events to an object's own components.
//
// Execute<H>(go, fn) calls fn(handler) for every component of exactly `go` (never its parents or
// children) that implements H and is active and enabled at the moment of its call. The set of
// components is taken before the first call, so components added meanwhile wait for the next
// event. Nested dispatch (a handler sending another event) is fine. Warm dispatch allocates nothing.
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

#include <vector>

namespace pf::ExecuteEvents {

namespace detail {
// Scratch component lists, one per nesting level.
std::vector<Component*>& Acquire();
void Release();
}  // namespace detail

template <class H>
bool CanHandle(GameObject* go) {
    if (!go || !IsAlive(go)) return false;
    std::vector<Component*>& list = detail::Acquire();
    go->GetComponents<Component>(list);
    bool found = false;
    for (Component* c : list) {
        if (dynamic_cast<H*>(c) && c->isActiveAndEnabled()) {
            found = true;
            break;
        }
    }
    list.clear();
    detail::Release();
    return found;
}

// Returns how many handlers were called.
template <class H, class F>
int Execute(GameObject* go, F&& fn) {
    if (!go || !IsAlive(go)) return 0;
    std::vector<Component*>& list = detail::Acquire();
    go->GetComponents<Component>(list);
    int called = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!IsAlive(c) || !c->isActiveAndEnabled()) continue;
        if (H* h = dynamic_cast<H*>(c)) {
            fn(*h);
            ++called;
        }
    }
    list.clear();
    detail::Release();
    return called;
}

// The first object from `root` upwards that can handle H, or null.
template <class H>
GameObject* GetEventHandler(GameObject* root) {
    for (GameObject* go = root; go && IsAlive(go);) {
        if (CanHandle<H>(go)) return go;
        Transform* p = go->transform()->parent();
        go = p ? p->gameObject() : nullptr;
    }
    return nullptr;
}

}  // namespace pf::ExecuteEvents
