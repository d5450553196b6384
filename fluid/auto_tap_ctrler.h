#pragma once
// AutoTapCtrler: taps the screen at random by itself, about AutoTapFrequency frames in ten, each
// tap about six tenths of a finger's burst. Subscribed to the frame hub only while the frequency
// is above 0, so it costs nothing when off. Also the value source of the auto-tap slider.
// Main thread only; draws from the engine's seeded random source.
#include "platform/scene/component.h"
#include "ui/value_providers.h"

class AutoTapCtrler : public pf::Component, public ICellSliderCtrlValue {
public:
    // Settings slider (the id is ignored).
    float GetSliderVal(int32_t id) override;
    float GetSliderDefault(int32_t) override { return 0.f; }
    bool SholdShowSlider(int32_t) override { return true; }
    void SetSliderVal(int32_t id, float v) override;

    void onUpdate();

    // Frequency used when no preferences manager exists (tests, tools).
    static inline float s_fallbackFrequency = 0.f;

protected:
    void OnEnable() override;
    void OnDisable() override;
};
