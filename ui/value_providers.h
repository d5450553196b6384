#pragma once
// The value providers behind settings cells. A cell edits one value without knowing what it is:
// the scene binds it to a provider and an int id, and the provider (the manager or component that
// owns the setting) reads and writes its own field, usually in the preferences record. Writing the
// preferences out is the settings menu's job, not the provider's.
//
// A provider that serves one value ignores the id; one that serves several selects by it.
// SholdShow… false hides the cell's whole row (a setting the device cannot use).
// Providers are components owned by the scene; a container holds a checked handle, never a raw
// pointer that could outlive the provider.
#include <cstdint>

#include "platform/scene/object.h"

class ICellSliderCtrlValue {
public:
    virtual ~ICellSliderCtrlValue() = default;
    virtual float GetSliderVal(int32_t id) = 0;
    virtual void SetSliderVal(int32_t id, float v) = 0;
    virtual bool SholdShowSlider(int32_t id) = 0;
    virtual float GetSliderDefault(int32_t id) = 0;
};

class ICellToggleCtrlValue {
public:
    virtual ~ICellToggleCtrlValue() = default;
    virtual bool GetToggleVal(int32_t id) = 0;
    virtual void SetToggleVal(int32_t id, bool value) = 0;
    virtual bool GetToggleDefault(int32_t id) = 0;
    virtual bool SholdShowToggle(int32_t id) = 0;
};

class IResetToDefault {
public:
    virtual ~IResetToDefault() = default;
    virtual void ResetToDefault() = 0;
};

// The scene author's reference to a provider: one object, seen through the provider interface.
// Get() is nullptr when nothing is set, the object is gone, or it does not implement the interface.
template <class Interface>
class CtrlValueContainer {
public:
    CtrlValueContainer() = default;
    template <class T>
    explicit CtrlValueContainer(T* provider) {
        Set(provider);
    }
    template <class T>
    void Set(T* provider) {
        _set = provider != nullptr;
        _id = _set ? provider->GetInstanceID() : 0;
    }
    Interface* Get() const {
        return _set ? dynamic_cast<Interface*>(pf::FindObjectByInstanceId(_id)) : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }

private:
    int _id = 0;
    bool _set = false;
};

using ISliderCtrlValueContainer = CtrlValueContainer<ICellSliderCtrlValue>;
using IToggleCtrlValueContainer = CtrlValueContainer<ICellToggleCtrlValue>;
