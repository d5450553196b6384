#pragma once
// DeviceSleepM: keeps a handheld device awake while the preference NeverSleep is on, and is the
// value source of the settings switch that edits it (the id is ignored). On other device types the
// switch is not shown and the sleep timeout is never changed. Main thread only.
#include "platform/scene/component.h"
#include "ui/value_providers.h"

class DeviceSleepM : public pf::Component, public ICellToggleCtrlValue {
public:
    static constexpr bool DEFAULT_VALUE = false;

    bool GetToggleVal(int32_t) override;
    void SetToggleVal(int32_t, bool value) override;
    bool GetToggleDefault(int32_t) override { return DEFAULT_VALUE; }
    bool SholdShowToggle(int32_t) override { return canDiviceSleep(); }
    static bool canDiviceSleep();
    static void setNeverSleep(bool noSleep);

    // NeverSleep used when no preferences manager exists (tests, tools).
    static inline bool s_fallbackNeverSleep = DEFAULT_VALUE;

protected:
    void Start() override;
};
