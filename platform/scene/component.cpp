/*
 * Forwards a component's calls to its game object, to SceneAccess and to the task functions, and
 * copes with having no object. Name and tag come from the object when there is one. The base
 * Update and LateUpdate only clear a flag, which is how the frame loop learns that a class does
 * not override them.
 */
#include "platform/scene/component.h"

#include "platform/scene/scene_internal.h"

namespace pf {

Component::Component() = default;

Transform* Component::transform() const {
    return _gameObject ? _gameObject->transform() : nullptr;
}

void Component::SetEnabled(bool enabled) {
    detail::SceneAccess::SetEnabled(this, enabled);
}

bool Component::isActiveAndEnabled() const {
    return _enabled && _awoken && _gameObject && _gameObject->activeInHierarchy();
}

const std::string& Component::name() const {
    return _gameObject ? _gameObject->name() : Object::name();
}

void Component::SetName(std::string name) {
    if (_gameObject) _gameObject->SetName(std::move(name));
}

const std::string& Component::tag() const {
    // A static gives the returned reference something lasting to refer to when there is no object.
    static const std::string kNone;
    return _gameObject ? _gameObject->tag() : kNone;
}

bool Component::CompareTag(std::string_view tag) const {
    return _gameObject && _gameObject->CompareTag(tag);
}

// The frame loop drops a component from the Update list after it has run this once.
void Component::Update() {
    _wantsUpdate = false;
}
void Component::LateUpdate() {
    _wantsLateUpdate = false;
}

TaskId Component::StartTask(Task task) {
    return detail::StartTaskFor(this, std::move(task));
}
void Component::StopTask(TaskId id) {
    // StartTask returns 0 when nothing is left running, so that id is ignored here.
    if (id != 0) detail::StopTask(id);
}
void Component::StopAllTasks() {
    detail::StopTasksOf(GetInstanceID());
}
bool Component::IsTaskRunning(TaskId id) const {
    return detail::IsTaskRunning(id);
}

}  // namespace pf
