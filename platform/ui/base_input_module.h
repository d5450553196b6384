#pragma once
// BaseInputModule: the replaceable part of the event system that turns input into UI events.
// An event system uses one module at a time, chosen among the modules on its own object: the
// current one stays while it wants to (ShouldActivateModule); otherwise the first supported one
// that wants to becomes current (DeactivateModule on the old, ActivateModule on the new).
// Each frame every module gets UpdateModule, then the current one Process.
//
// The module owns the pointer table: records keyed by pointer id, kept in insertion order
// ("table order"). Records are pooled, so a warm table allocates nothing.
#include "platform/base/types.h"
#include "platform/scene/component.h"
#include "platform/ui/pointer_event_data.h"

#include <memory>
#include <vector>

namespace pf {

class BaseInput;
class EventSystem;

class BaseInputModule : public Component {
public:
    virtual void Process() = 0;
    virtual bool IsModuleSupported() const { return true; }
    virtual bool ShouldActivateModule() const { return isActiveAndEnabled(); }
    virtual void ActivateModule() {}
    virtual void DeactivateModule() {}
    virtual void UpdateModule() {}

    EventSystem* eventSystem() const;
    // Input source in use: the event system's override, or the platform's.
    const BaseInput& input() const;

    // --- pointer table -------------------------------------------------------------------------
    int pointerCount() const { return static_cast<int>(_table.size()); }
    PointerEventData* pointerAt(int index) const { return _table[static_cast<size_t>(index)]; }
    PointerEventData* FindPointer(int pointerId) const;
    // Fetches the record of `pointerId`, creating it when `create` (created tells which happened).
    PointerEventData* GetPointerData(int pointerId, bool create, bool& created);
    void RemovePointerData(PointerEventData* p);
    void ClearPointerTable();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<PointerEventData*> _table;
    std::vector<PointerEventData*> _free;
    std::vector<std::unique_ptr<PointerEventData>> _storage;
};

}  // namespace pf
