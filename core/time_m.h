#pragma once
// TimeM: the only writer of the engine's time scale in the app. The scale is the product of two
// factors, a menu factor and a pause factor (PauseM drives the latter). Every change of the engine
// value is announced with (previous, current). Because the previous value is read from the engine,
// a change made there directly (the loading scene freezes time) is noticed at the next setScale.
// Static state only; main thread only.
#include "core/h_callback.h"

class TimeM {
public:
    static float ScaleMenu() { return _scaleMenu; }
    static void SetScaleMenu(float v);
    static float ScalePause() { return _scalePause; }
    static void SetScalePause(float v);
    // The product last computed.
    static float CurScale() { return _cur; }

    // (previous engine scale, new scale). Add never registers a callback twice.
    static void AddEvtTimeScaleChanged(const HCallback<float, float>& h) { s_evtTimeScaleChanged.Add(h); }
    static void RemEvtTimeScaleChanged(const HCallback<float, float>& h) { s_evtTimeScaleChanged.Rem(h); }

    // Factors back to 1, no subscribers. Leaves the engine's scale alone.
    static void ResetForTests();

private:
    static void setScale();

    static inline float _scaleMenu = 1.f;
    static inline float _scalePause = 1.f;
    static inline float _cur = 1.f;
    static inline HEvent<float, float> s_evtTimeScaleChanged;
};
