/*
 * Drives UI input frame by frame: the current event system updates its registered modules, settles
 * which one is active, and lets that one alone process input. Modules look for the event system on
 * their own object and end up registered in whichever order the two are enabled. The pointer
 * records that modules work with are pooled here too, each module keeping a table of those in use
 * and a list of spares. Selection changes go out as events to the two objects concerned.
 */
#include "platform/ui/event_system.h"

#include "platform/scene/application.h"
#include "platform/scene/game_object.h"
#include "platform/ui/base_input.h"
#include "platform/ui/base_input_module.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_handlers.h"
#include "platform/ui/execute_events.h"

#include <algorithm>

namespace pf {
namespace {

Handle<EventSystem>& CurrentSlot() {
    static Handle<EventSystem> h;
    return h;
}
const BaseInput& PlatformInput() {
    static BaseInput input;
    return input;
}

}  // namespace

EventSystem* EventSystem::current() { return CurrentSlot().Get(); }

void EventSystem::OnEnable() {
    if (!current()) CurrentSlot() = Handle<EventSystem>(this);
    // Modules added before the event system could not register themselves.
    std::vector<BaseInputModule*> found;
    gameObject()->GetComponents<BaseInputModule>(found);
    for (BaseInputModule* m : found) {
        if (m->isActiveAndEnabled()) RegisterModule(m);
    }
}

void EventSystem::OnDisable() {
    if (current() == this) CurrentSlot() = Handle<EventSystem>();
    if (BaseInputModule* m = _current.Get()) m->DeactivateModule();
    _current = Handle<BaseInputModule>();
}

BaseInputModule* EventSystem::currentInputModule() const { return _current.Get(); }

bool EventSystem::isFocused() const { return Application::isFocused(); }

const BaseInput& EventSystem::input() const { return _inputOverride ? *_inputOverride : PlatformInput(); }

void EventSystem::SetSelectedGameObject(GameObject* go) {
    GameObject* old = _selected.Get();
    if (old == go) return;
    // Stored before either event goes out, so a handler that asks for the selection already gets
    // the new object.
    _selected = Handle<GameObject>(go);
    if (old) ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (go) ExecuteEvents::Execute<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::RegisterModule(BaseInputModule* m) {
    // List order is priority in SelectModule. The duplicate check lets a module register from its
    // own OnEnable and again from the event system's.
    if (std::find(_modules.begin(), _modules.end(), m) == _modules.end()) _modules.push_back(m);
}

void EventSystem::UnregisterModule(BaseInputModule* m) {
    _modules.erase(std::remove(_modules.begin(), _modules.end(), m), _modules.end());
    if (_current.Get() == m) {
        m->DeactivateModule();
        _current = Handle<BaseInputModule>();
    }
}

void EventSystem::SelectModule() {
    BaseInputModule* cur = _current.Get();
    // The active module stays while it still qualifies, even if one registered earlier now
    // qualifies too.
    if (cur && cur->IsModuleSupported() && cur->ShouldActivateModule()) return;
    BaseInputModule* next = nullptr;
    for (BaseInputModule* m : _modules) {
        if (IsAlive(m) && m->IsModuleSupported() && m->ShouldActivateModule()) {
            next = m;
            break;
        }
    }
    if (next == cur) return;
    if (cur) cur->DeactivateModule();
    _current = Handle<BaseInputModule>(next);
    if (next) next->ActivateModule();
}

void EventSystem::Tick() {
    Canvas::UpdateCanvases();
    // Inactive modules are updated as well, and before the choice, so what UpdateModule changes
    // can affect it this frame. Indexed because a module registered meanwhile may reallocate the
    // list.
    for (size_t i = 0; i < _modules.size(); ++i) {
        if (IsAlive(_modules[i])) _modules[i]->UpdateModule();
    }
    SelectModule();
    if (BaseInputModule* m = _current.Get()) m->Process();
}

void EventSystem::Update() {
    // Once the current event system is disabled the slot is empty, and the next one to update
    // takes it over.
    if (!current()) CurrentSlot() = Handle<EventSystem>(this);
    if (current() == this) Tick();
}

// --- BaseInputModule ---------------------------------------------------------------------------

EventSystem* BaseInputModule::eventSystem() const { return gameObject()->GetComponent<EventSystem>(); }

const BaseInput& BaseInputModule::input() const {
    EventSystem* es = eventSystem();
    return es ? es->input() : PlatformInput();
}

void BaseInputModule::OnEnable() {
    if (EventSystem* es = eventSystem()) es->RegisterModule(this);
}

void BaseInputModule::OnDisable() {
    if (EventSystem* es = eventSystem()) es->UnregisterModule(this);
}

PointerEventData* BaseInputModule::FindPointer(int pointerId) const {
    for (PointerEventData* p : _table) {
        if (p->pointerId == pointerId) return p;
    }
    return nullptr;
}

PointerEventData* BaseInputModule::GetPointerData(int pointerId, bool create, bool& created) {
    created = false;
    if (PointerEventData* p = FindPointer(pointerId)) return p;
    if (!create) return nullptr;
    PointerEventData* p = nullptr;
    if (!_free.empty()) {
        p = _free.back();
        _free.pop_back();
    } else {
        _storage.push_back(std::make_unique<PointerEventData>());
        p = _storage.back().get();
        // A record is either in the table or in the free list, so with 3 records the free list
        // never needs more than 3 slots; reserving here keeps both release paths from allocating.
        _free.reserve(_storage.size());
    }
    p->Reset(pointerId);
    _table.push_back(p);
    created = true;
    return p;
}

void BaseInputModule::RemovePointerData(PointerEventData* p) {
    auto it = std::find(_table.begin(), _table.end(), p);
    // A record not in the table is ignored, so releasing it twice cannot list it as free twice.
    if (it == _table.end()) return;
    _table.erase(it);
    _free.push_back(p);
}

void BaseInputModule::ClearPointerTable() {
    for (PointerEventData* p : _table) _free.push_back(p);
    _table.clear();
}

}  // namespace pf
