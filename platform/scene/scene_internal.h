/*
 * Holds the shared registry of the scene layer and declares the operations that change it. World
 * owns the objects by id, while its other containers refer to them by plain pointer or by id.
 * SceneAccess is a friend of the public classes, which lets it change their private state and keep
 * it in step with World. The free functions below it are the entry points to tasks, time, scenes
 * and application state.
 */
#pragma once
// Internal to pf_scene: the object registry, the per-phase lists and the privileged operations
// the public classes forward to. Not for use outside platform/scene.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/scene/clock.h"
#include "platform/scene/game_object.h"

namespace pf::detail {

struct World {
    // FindObjectByInstanceId looks here, and erasing an entry frees its object.
    std::unordered_map<int, std::unique_ptr<Object>> objects;  // owns every object
    // IsAlive searches this set by address, so a stale pointer can be tested without being
    // dereferenced.
    std::unordered_set<const Object*> live;
    std::vector<GameObject*> roots;
    std::vector<Component*> updaters;  // creation order; nullptr = removed
    std::vector<Component*> lateUpdaters;
    int updaterHoles = 0;
    int lateHoles = 0;
    // Both queues hold ids because an object may be gone before its turn comes; ids are never
    // reused, so a stale one finds nothing.
    std::vector<int> startQueue;    // ids
    std::vector<int> destroyQueue;  // ids
};

World& GetWorld();
int NextInstanceId();

struct SceneAccess {
    static GameObject* CreateGameObject(std::string name, GameObject* parent, bool ui);
    static Component* Attach(GameObject* g, std::unique_ptr<Component> c);
    static void SetActive(GameObject* g, bool active);
    static void SetEnabled(Component* c, bool enabled);
    static bool SetParent(Transform* t, Transform* parent, bool worldPositionStays);
    static void SetSiblingIndex(Transform* t, int index);
    static int GetSiblingIndex(const Transform* t);
    static void DontDestroyOnLoad(GameObject* g);

    static void Destroy(Object* obj);
    static void DestroyImmediate(Object* obj);
    static void ProcessDestroyQueue();
    static void DestroyAll();  // every object, for shutdown
    // Unloading calls this while the scene is still listed as loaded.
    static void DestroyScene(int sceneIndex);
    // A single-mode load runs this first, before the loaded list is cleared and the new scene is
    // built.
    static void DestroyAllButPersistent();

    static void RunStartPass();
    static void RunUpdate();
    static void RunLateUpdate();

    enum class AppEvent { Pause, Focus, Quit };
    static void SendAppEvent(AppEvent e, bool value);

    static bool IsTearingDown(const Object* o) { return o->_tearingDown; }
    static int OwnerSceneOf(const GameObject* g) { return g->_sceneIndex; }

private:
    static void Register(Object* raw, std::unique_ptr<Object> owned);
    static void Unregister(Object* o);
    static void Sync(Component* c);
    static void RefreshHierarchy(GameObject* g);
    static void MarkChanged(GameObject* g, std::vector<int>& changed);
    static void SetSceneRecursive(GameObject* g, int scene);
    static void MarkPending(GameObject* g);
    static void TearDownGameObject(GameObject* g);
    static void TearDownComponent(Component* c);
    static void CollectSubtree(GameObject* g, std::vector<GameObject*>& out);
    static void RemoveFromLists(Component* c);
    static void Compact(std::vector<Component*>& list, int& holes, bool late);
    static void Detach(Transform* t);
};

// Tasks (task_scheduler.cpp)
TaskId StartTaskFor(Component* owner, Task task);
void StopTask(TaskId id);
void StopTasksOf(int ownerId);
bool IsTaskRunning(TaskId id);
void RunTasks();
void ClearTasks();

// Per-module resets and frame steps used by the engine.
void TimeReset(float fixedDeltaTime, float maximumDeltaTime);
void TimeStart(Clock* clock);
void TimeBeginFrame();
// Drops the registered scenes, the queued loads and every AsyncOperation, so operation pointers
// held by callers dangle afterwards.
void SceneManagerReset();
// Carries out the queued single loads, then advances the asynchronous operations.
void SceneManagerStep();
// True while a scene's build function is running.
bool SceneManagerIsBuilding();
void ApplicationReset();
void ApplicationEndOfFrame();

}  // namespace pf::detail
