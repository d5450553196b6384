#pragma once
// PtclFlowVal: the push of the device's motion on the fluid, handed to the solver as its
// "_Gravity": the accelerometer change of this frame times 1000 and the user's tilt strength.
// Also the value source of the tilt-strength slider. Main thread only.
#include "core/ston_base.h"
#include "platform/base/types.h"
#include "ui/value_providers.h"

class PtclFlowVal : public StonBehaviour<PtclFlowVal>, public ICellSliderCtrlValue {
public:
    pf::Vec2 FlowValue() const;

    // Settings slider (the id is ignored).
    float GetSliderVal(int32_t id) override;
    void SetSliderVal(int32_t id, float v) override;
    bool SholdShowSlider(int32_t id) override;
    float GetSliderDefault(int32_t) override { return 1.f; }

    // Tilt strength used when no preferences manager exists (tests, tools).
    static inline float s_fallbackTilt = 1.f;

protected:
    void initedSton() override {}
    void Created_Ston() override {}
    void Enabled_Ston() override {}
    void Destroyed_Ston() override {}
};
