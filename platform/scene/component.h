#pragma once
// Components: behaviour attached to a game object, with the frame lifecycle.
//
// Lifecycle (each hook at most once per transition, always paired):
//   Awake      once, when the component first finds its object active in the hierarchy: at once
//              for AddComponent on an active object, else when the object first becomes active.
//              Runs whether or not the component is enabled.
//   OnEnable   every time it becomes enabled and active in the hierarchy (right after Awake).
//   Start      once, before its first Update/LateUpdate, only while enabled and active. Starts
//              run in a pass at the beginning of the Update phase and again before LateUpdate.
//   Update / LateUpdate  every frame while enabled, active, started and not pending destroy.
//              Only components that override them take part: the base versions mark the
//              component as not updating and the loop drops it after that one call, so an
//              override must never call Component::Update / Component::LateUpdate.
//   OnDisable  every time it stops being enabled and active (SetEnabled(false), deactivation of
//              the object or an ancestor, destruction).
//   OnDestroy  once, at teardown, only if Awake ran.
// Update order is creation order. A component created during a phase is not visited by that
// phase: it gets Start in the next start pass and its first Update the next frame.
// Application events (OnApplicationPause/Focus/Quit) go to every active and enabled component.
//
// Tasks: StartTask runs a coroutine owned by this component; see task.h for when it stops.
// Threading: main thread only.
#include <string>
#include <string_view>

#include "platform/scene/object.h"
#include "platform/scene/task.h"

namespace pf {

class GameObject;
class Transform;

class Component : public Object {
public:
    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, its object active in the hierarchy, and Awake has run.
    bool isActiveAndEnabled() const;

    const std::string& name() const override;
    void SetName(std::string name) override;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;

    // Runs the task at once up to its first co_await. Returns 0 (and drops the task) when the
    // object is inactive or dying, or when the task finished without suspending.
    TaskId StartTask(Task task);
    void StopTask(TaskId id);
    void StopAllTasks();
    bool IsTaskRunning(TaskId id) const;

protected:
    Component();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

private:
    friend struct detail::SceneAccess;
    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enableDelivered = false;  // OnEnable ran and OnDisable has not yet
    bool _startQueued = false;
    bool _destroyDelivered = false;
    bool _wantsUpdate = true;      // cleared by the base Update
    bool _wantsLateUpdate = true;  // cleared by the base LateUpdate
    bool _isTransform = false;
    int _updateSlot = -1;
    int _lateSlot = -1;
};

}  // namespace pf

// GameObject completes the templates declared above.
#include "platform/scene/game_object.h"
