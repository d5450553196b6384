#pragma once
// What the fluid tells parts it does not build on. The draw-quality manager subscribes to
// EvtQualityCancel and holds its frame-rate checks for the given seconds of real time (generation
// asks for 5, rotation for 4). Main thread only.
#include "core/h_callback.h"

struct FluidHooks {
    static inline HEvent<float> EvtQualityCancel;
};
