// The object registry and the lifecycle machinery behind GameObject, Component and Transform.
//
// Re-entrancy: every callback into user code may create, destroy, (de)activate or reparent
// anything. So the code here never holds an iterator or a raw pointer across a callback: it walks
// snapshots of ids and looks each one up again, and Sync() makes a component's delivered state
// match its wanted state, so a nested change and the outer walk never deliver a hook twice.
#include <algorithm>
#include <cassert>

#include "platform/scene/engine.h"
#include "platform/scene/rect_transform.h"
#include "platform/scene/scene_internal.h"
#include "platform/scene/scene_manager.h"

namespace pf::detail {

namespace {
// Never destroyed: objects left at exit are not torn down by static destructors in some
// arbitrary order (Engine::Shutdown is the orderly way).
World& W() {
    static World* world = new World();
    return *world;
}
// Ids rise and are not reused, so an id kept in a snapshot or queue does not resolve to a newer
// object.
int g_nextId = 1;

template <class T>
T* Find(int id) {
    return dynamic_cast<T*>(FindObjectByInstanceId(id));
}

std::vector<int> ComponentIds(const GameObject* g) {
    std::vector<int> ids;
    ids.reserve(g->components().size());
    for (Component* c : g->components()) ids.push_back(c->GetInstanceID());
    return ids;
}

}  // namespace

World& GetWorld() {
    return W();
}
int NextInstanceId() {
    return g_nextId++;
}

// ---------------------------------------------------------------------------------------------
// Registry

void SceneAccess::Register(Object* raw, std::unique_ptr<Object> owned) {
    W().live.insert(raw);
    W().objects.emplace(raw->_id, std::move(owned));
}

void SceneAccess::Unregister(Object* o) {
    W().live.erase(o);
    W().objects.erase(o->_id);  // frees it
}

GameObject* SceneAccess::CreateGameObject(std::string name, GameObject* parent, bool ui) {
    // A dead or tearing-down parent is ignored and the new object becomes a root: a subtree being
    // torn down must not grow.
    if (parent && (!IsAlive(parent) || parent->_tearingDown)) parent = nullptr;
    auto owned = std::unique_ptr<GameObject>(new GameObject());
    GameObject* g = owned.get();
    g->_name = std::move(name);
    Register(g, std::move(owned));

    std::unique_ptr<Transform> t;
    if (ui)
        t = std::make_unique<RectTransform>();
    else
        t = std::make_unique<Transform>();
    // The flag makes Sync skip the hooks and keeps Destroy and SetEnabled from acting on the
    // transform by itself. Unlike Attach, this path adds nothing to the updater lists.
    t->_isTransform = true;
    t->_wantsUpdate = t->_wantsLateUpdate = false;
    Transform* tr = t.get();
    tr->_gameObject = g;
    g->_transform = tr;
    g->_components.push_back(tr);
    Register(tr, std::move(t));

    if (parent) {
        tr->_parent = parent->_transform;
        parent->_transform->_children.push_back(tr);
        g->_sceneIndex = parent->_sceneIndex;
        g->_activeInHierarchy = parent->_activeInHierarchy;
        // A child of an object already queued for destruction is queued as well, so it does not
        // look alive until the parent's teardown frees it.
        if (parent->_pendingDestroy) Destroy(g);
    } else {
        g->_sceneIndex = SceneManager::sceneForNewRoots();
        W().roots.push_back(g);
    }
    Sync(tr);  // Awake bookkeeping only: a transform has no hooks
    return g;
}

Component* SceneAccess::Attach(GameObject* g, std::unique_ptr<Component> c) {
    if (!IsAlive(g) || g->_tearingDown || !c) return nullptr;
    Component* raw = c.get();
    raw->_gameObject = g;
    g->_components.push_back(raw);
    Register(raw, std::move(c));
    // A new component starts in both update lists, with its slots recorded so that RemoveFromLists
    // can blank them without a search. RunUpdate and RunLateUpdate drop it later if it does not
    // want the call.
    raw->_updateSlot = static_cast<int>(W().updaters.size());
    W().updaters.push_back(raw);
    raw->_lateSlot = static_cast<int>(W().lateUpdaters.size());
    W().lateUpdaters.push_back(raw);
    if (g->_pendingDestroy) raw->_pendingDestroy = true;
    Sync(raw);
    return IsAlive(raw) ? raw : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle state

// Brings one component's delivered hooks in line with its object's state.
void SceneAccess::Sync(Component* c) {
    const int id = c->_id;
    GameObject* g = c->_gameObject;
    // Awake needs an active object but not an enabled component, and runs once. The flag is set
    // before the call so that a nested Sync from inside Awake does not run it again.
    if (g->_activeInHierarchy && !c->_awoken && !c->_tearingDown) {
        c->_awoken = true;
        if (!c->_isTransform) c->Awake();
        if (!IsAlive(c)) return;
    }
    // Evaluated after Awake, which may have changed the enabled or active state. Teardown forces
    // it false, which is how the teardown methods get OnDisable delivered through Sync.
    const bool want = c->_awoken && c->_enabled && g->_activeInHierarchy && !c->_tearingDown;
    if (want && !c->_enableDelivered) {
        // Set before OnEnable runs: if the hook disables the component, the nested Sync sees the
        // delivered enable and sends OnDisable, and this call sends nothing more.
        c->_enableDelivered = true;
        // _startQueued keeps a component that is toggled off and on before the start pass from
        // entering the queue twice.
        if (!c->_started && !c->_startQueued && !c->_isTransform) {
            c->_startQueued = true;
            W().startQueue.push_back(id);
        }
        if (!c->_isTransform) c->OnEnable();
    } else if (!want && c->_enableDelivered) {
        c->_enableDelivered = false;
        if (!c->_isTransform) c->OnDisable();
    }
}

void SceneAccess::SetEnabled(Component* c, bool enabled) {
    if (!IsAlive(c) || c->_isTransform || c->_enabled == enabled) return;
    c->_enabled = enabled;
    Sync(c);
}

void SceneAccess::SetActive(GameObject* g, bool active) {
    if (!IsAlive(g) || g->_activeSelf == active) return;
    g->_activeSelf = active;
    if (!g->_tearingDown) RefreshHierarchy(g);
}

// Records, parent first, every object of the subtree whose active-in-hierarchy state flips.
void SceneAccess::MarkChanged(GameObject* g, std::vector<int>& changed) {
    Transform* p = g->_transform->_parent;
    const bool want = g->_activeSelf && (!p || p->_gameObject->_activeInHierarchy) && !g->_tearingDown;
    // If this object's state does not flip, nothing below it can, so the walk stops. Deactivating
    // a parent records it but leaves out a child that was already switched off by itself.
    if (want == g->_activeInHierarchy) return;
    g->_activeInHierarchy = want;
    changed.push_back(g->_id);
    for (Transform* child : g->_transform->_children) MarkChanged(child->_gameObject, changed);
}

// Flags first for the whole subtree, hooks after: during any OnEnable/OnDisable the tree already
// reports its final state.
void SceneAccess::RefreshHierarchy(GameObject* g) {
    std::vector<int> changed;
    MarkChanged(g, changed);
    for (int id : changed) {
        GameObject* obj = Find<GameObject>(id);
        if (!obj) continue;
        // Tasks stop even for a disabled component, which gets no OnDisable here, and they stop
        // before this object's hooks run.
        if (!obj->_activeInHierarchy)
            for (Component* c : obj->_components) StopTasksOf(c->_id);
        for (int cid : ComponentIds(obj)) {
            Component* c = Find<Component>(cid);
            if (c && c->_gameObject == obj) Sync(c);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Hierarchy

void SceneAccess::Detach(Transform* t) {
    if (t->_parent) {
        auto& sib = t->_parent->_children;
        sib.erase(std::find(sib.begin(), sib.end(), t));
        t->_parent = nullptr;
    } else {
        auto& roots = W().roots;
        auto it = std::find(roots.begin(), roots.end(), t->_gameObject);
        if (it != roots.end()) roots.erase(it);
    }
}

void SceneAccess::SetSceneRecursive(GameObject* g, int scene) {
    g->_sceneIndex = scene;
    for (Transform* child : g->_transform->_children) SetSceneRecursive(child->_gameObject, scene);
}

bool SceneAccess::SetParent(Transform* t, Transform* parent, bool worldPositionStays) {
    if (!IsAlive(t) || (parent && !IsAlive(parent))) return false;
    GameObject* g = t->_gameObject;
    if (g->_tearingDown || (parent && parent->_gameObject->_tearingDown)) return false;
    // IsChildOf is true for t itself too, so this refuses both self-parenting and cycles, on which
    // the upward walks would not end.
    if (parent && parent->IsChildOf(t)) return false;
    if (parent == t->_parent) return true;

    // World values must be read while the old parent is still linked; after Detach they would come
    // from the local values alone.
    const Vec3 worldPos = t->position();
    const Quat worldRot = t->rotation();
    const Vec3 worldScale = t->lossyScale();

    Detach(t);
    if (parent) {
        parent->_children.push_back(t);
        t->_parent = parent;
        // The scene changes only under a new parent; an object moved to the roots keeps its
        // current scene index.
        SetSceneRecursive(g, parent->_gameObject->_sceneIndex);
    } else {
        W().roots.push_back(g);
    }

    if (worldPositionStays) {
        t->SetPosition(worldPos);
        t->SetRotation(worldRot);
        const Vec3 ps = parent ? parent->lossyScale() : Vec3(1.f);
        // Divides out the parent's scale: world 6 under parent 3 gives local 2. A parent axis of 0
        // cannot be divided out, so the world value is stored as it is.
        auto div = [](float a, float b) { return b != 0.f ? a / b : a; };
        t->_localScale = Vec3(div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z));
    }
    if (parent && parent->_gameObject->_pendingDestroy) Destroy(g);
    // Runs last because its hooks may free t; by then the links, scene and local values are set.
    RefreshHierarchy(g);
    return true;
}

int SceneAccess::GetSiblingIndex(const Transform* t) {
    if (t->_parent) {
        auto& sib = t->_parent->_children;
        return static_cast<int>(std::find(sib.begin(), sib.end(), t) - sib.begin());
    }
    auto& roots = W().roots;
    auto it = std::find(roots.begin(), roots.end(), t->_gameObject);
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

void SceneAccess::SetSiblingIndex(Transform* t, int index) {
    if (!IsAlive(t)) return;
    auto move = [index](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        // The index counts places after removal: moving A to 2 in A B C leaves B C, clamps against
        // 2 and gives B C A.
        list.erase(it);
        const int n = static_cast<int>(list.size());
        const int at = std::clamp(index, 0, n);
        list.insert(list.begin() + at, item);
    };
    if (t->_parent)
        move(t->_parent->_children, t);
    else
        move(W().roots, t->_gameObject);
}

void SceneAccess::DontDestroyOnLoad(GameObject* g) {
    if (!IsAlive(g)) return;
    // The scene sweeps test only roots, so the whole tree from the root down is moved, not just g
    // and its children.
    SetSceneRecursive(g->_transform->root()->_gameObject, kDontDestroyOnLoadScene);
}

// ---------------------------------------------------------------------------------------------
// Destruction

void SceneAccess::MarkPending(GameObject* g) {
    // Queues the subtree parent first. The parent's teardown frees the descendants, so their later
    // queue entries find nothing.
    g->_pendingDestroy = true;
    W().destroyQueue.push_back(g->_id);
    for (Component* c : g->_components) c->_pendingDestroy = true;
    for (Transform* child : g->_transform->_children) MarkPending(child->_gameObject);
}

void SceneAccess::Destroy(Object* obj) {
    if (!IsAlive(obj) || obj->_pendingDestroy || obj->_tearingDown) return;
    if (auto* g = dynamic_cast<GameObject*>(obj)) {
        MarkPending(g);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (c->_isTransform) return;  // a transform goes only with its game object
        c->_pendingDestroy = true;
        W().destroyQueue.push_back(c->_id);
    }
}

void SceneAccess::DestroyImmediate(Object* obj) {
    // _pendingDestroy is not tested here, because ProcessDestroyQueue passes in exactly such
    // objects.
    if (!IsAlive(obj) || obj->_tearingDown) return;
    if (auto* g = dynamic_cast<GameObject*>(obj))
        TearDownGameObject(g);
    else if (auto* c = dynamic_cast<Component*>(obj))
        TearDownComponent(c);
}

void SceneAccess::ProcessDestroyQueue() {
    // Teardown callbacks may queue more; keep going until the queue stays empty.
    while (!W().destroyQueue.empty()) {
        std::vector<int> batch;
        // Swapping empties the shared queue, so ids added by teardown callbacks form the next
        // batch instead of growing the list being walked.
        batch.swap(W().destroyQueue);
        for (int id : batch) DestroyImmediate(FindObjectByInstanceId(id));
    }
}

void SceneAccess::CollectSubtree(GameObject* g, std::vector<GameObject*>& out) {
    out.push_back(g);
    for (Transform* child : g->_transform->_children) CollectSubtree(child->_gameObject, out);
}

void SceneAccess::RemoveFromLists(Component* c) {
    if (c->_updateSlot >= 0) {
        // Blanked rather than erased, because RunUpdate may be walking the list by index; the hole
        // count tells Compact there is work.
        W().updaters[static_cast<size_t>(c->_updateSlot)] = nullptr;
        ++W().updaterHoles;
        c->_updateSlot = -1;
    }
    if (c->_lateSlot >= 0) {
        W().lateUpdaters[static_cast<size_t>(c->_lateSlot)] = nullptr;
        ++W().lateHoles;
        c->_lateSlot = -1;
    }
}

// The subtree is fixed once marked: a tearing-down object takes no new children or components
// and cannot be moved, so what was disabled is exactly what gets freed.
void SceneAccess::TearDownGameObject(GameObject* g) {
    std::vector<GameObject*> nodes;
    CollectSubtree(g, nodes);
    std::vector<int> ids;
    for (GameObject* n : nodes) {
        n->_tearingDown = true;
        ids.push_back(n->_id);
        for (Component* c : n->_components) c->_tearingDown = true;
    }
    // 1. Deactivate, parent first.
    for (GameObject* n : nodes) n->_activeInHierarchy = false;
    // The cleared active flags and _tearingDown make Sync want the disabled state, so only
    // components with a delivered OnEnable get OnDisable.
    for (int id : ids) {
        GameObject* n = Find<GameObject>(id);
        if (!n) continue;
        for (Component* c : n->_components) StopTasksOf(c->_id);
        for (int cid : ComponentIds(n))
            if (Component* c = Find<Component>(cid)) Sync(c);
    }
    // 2. OnDestroy, parent first.
    for (int id : ids) {
        GameObject* n = Find<GameObject>(id);
        if (!n) continue;
        for (int cid : ComponentIds(n)) {
            Component* c = Find<Component>(cid);
            // A component that never awoke gets no OnDestroy, and the flag is set before the hook
            // so that it is not delivered twice.
            if (!c || !c->_awoken || c->_destroyDelivered) continue;
            c->_destroyDelivered = true;
            if (!c->_isTransform) c->OnDestroy();
        }
    }
    // 3. Unlink and free, children first.
    Detach(g->_transform);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        GameObject* n = Find<GameObject>(*it);
        if (!n) continue;
        for (Component* c : n->_components) {
            // The slots must be blanked before Unregister frees the component, or the update lists
            // would keep a dangling pointer.
            RemoveFromLists(c);
            Unregister(c);
        }
        n->_components.clear();
        n->_transform = nullptr;
        Unregister(n);
    }
}

void SceneAccess::TearDownComponent(Component* c) {
    if (c->_isTransform) return;
    const int id = c->_id;
    c->_tearingDown = true;
    StopTasksOf(id);
    Sync(c);
    if (c->_awoken && !c->_destroyDelivered) {
        c->_destroyDelivered = true;
        c->OnDestroy();
    }
    // OnDestroy may have torn down the whole game object and freed this component, so it is looked
    // up again by id.
    c = Find<Component>(id);
    if (!c) return;
    auto& list = c->_gameObject->_components;
    list.erase(std::find(list.begin(), list.end(), c));
    RemoveFromLists(c);
    Unregister(c);
}

void SceneAccess::DestroyAll() {
    // Callbacks may create objects; a generous bound stops a tree that regrows forever.
    for (int guard = 0; !W().roots.empty() && guard < 1000000; ++guard) DestroyImmediate(W().roots.front());
    W().destroyQueue.clear();
    W().startQueue.clear();
    Compact(W().updaters, W().updaterHoles, false);
    Compact(W().lateUpdaters, W().lateHoles, true);
}

void SceneAccess::DestroyScene(int sceneIndex) {
    // Teardown erases from the roots, so the matching ids are gathered first. Children need no
    // test because they share their root's scene index.
    std::vector<int> ids;
    for (GameObject* r : W().roots)
        if (r->_sceneIndex == sceneIndex) ids.push_back(r->_id);
    for (int id : ids) DestroyImmediate(FindObjectByInstanceId(id));
}

void SceneAccess::DestroyAllButPersistent() {
    std::vector<int> ids;
    for (GameObject* r : W().roots)
        if (r->_sceneIndex != kDontDestroyOnLoadScene) ids.push_back(r->_id);
    for (int id : ids) DestroyImmediate(FindObjectByInstanceId(id));
}

// ---------------------------------------------------------------------------------------------
// Frame phases

void SceneAccess::RunStartPass() {
    // Start may create or enable components, whose own Start then runs in a further round of this
    // pass. The bound ends an endless chain; what remains stays queued for the next pass.
    for (int guard = 0; !W().startQueue.empty() && guard < 1000; ++guard) {
        std::vector<int> batch;
        batch.swap(W().startQueue);
        for (int id : batch) {
            Component* c = Find<Component>(id);
            if (!c) continue;
            // Cleared even when Start is skipped: a component disabled before its first Start is
            // queued again by Sync at its next enable.
            c->_startQueued = false;
            if (c->_started || !c->_enableDelivered || c->_pendingDestroy) continue;
            c->_started = true;
            c->Start();
        }
    }
}

void SceneAccess::Compact(std::vector<Component*>& list, int& holes, bool late) {
    if (holes == 0) return;
    size_t out = 0;
    // Shifts survivors down in order and rewrites their slots: A, null, B becomes A, B, with B's
    // slot going from 2 to 1.
    for (Component* c : list) {
        if (!c) continue;
        (late ? c->_lateSlot : c->_updateSlot) = static_cast<int>(out);
        list[out++] = c;
    }
    list.resize(out);
    holes = 0;
}

void SceneAccess::RunUpdate() {
    auto& list = W().updaters;
    // The count is fixed up front, so components attached during the walk wait for the next one.
    // Access is by index because an append may reallocate the list.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->_started || !c->_enableDelivered || c->_pendingDestroy) continue;
        c->Update();
        // If Update destroyed the component, RemoveFromLists has blanked the slot, so the
        // comparison fails before c is read. A surviving one that does not want updates gives up
        // its slot.
        if (list[i] == c && !c->_wantsUpdate) {
            list[i] = nullptr;
            c->_updateSlot = -1;
            ++W().updaterHoles;
        }
    }
    Compact(list, W().updaterHoles, false);
}

void SceneAccess::RunLateUpdate() {
    auto& list = W().lateUpdaters;
    // Same walk as RunUpdate. The two slots are independent, so leaving this list does not affect
    // Update calls.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->_started || !c->_enableDelivered || c->_pendingDestroy) continue;
        c->LateUpdate();
        if (list[i] == c && !c->_wantsLateUpdate) {
            list[i] = nullptr;
            c->_lateSlot = -1;
            ++W().lateHoles;
        }
    }
    Compact(list, W().lateHoles, true);
}

void SceneAccess::SendAppEvent(AppEvent e, bool value) {
    // Receivers are collected before the first handler runs, then checked again one by one, as an
    // earlier handler may have freed or disabled them.
    std::vector<int> ids;
    for (GameObject* root : W().roots)
        root->VisitDepthFirst(false, [&](GameObject* g) {
            for (Component* c : g->_components)
                if (!c->_isTransform && c->_enableDelivered) ids.push_back(c->_id);
            return false;
        });
    for (int id : ids) {
        Component* c = Find<Component>(id);
        if (!c || !c->_enableDelivered) continue;
        switch (e) {
            case AppEvent::Pause:
                c->OnApplicationPause(value);
                break;
            case AppEvent::Focus:
                c->OnApplicationFocus(value);
                break;
            case AppEvent::Quit:
                c->OnApplicationQuit();
                break;
        }
    }
}

}  // namespace pf::detail
