#pragma once
// Marks drawn straight onto the screen after a frame is finished and before it is shown: what the
// window shows the person at it but no picture or clip of the frame holds (the recording dot).
// Main thread; the device's context is current.
#include "platform/base/types.h"

namespace pf {

class GfxDevice;

// A filled disc, `centre` and `radius` in screen pixels with the origin at the bottom left.
void DrawScreenDisc(GfxDevice& device, Vec2 centre, float radius, Rgba color);

}  // namespace pf
