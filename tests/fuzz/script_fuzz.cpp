// Scripts: any text loads or is refused quietly, and a loaded timeline plays to its end on a
// virtual device with every touch at a finite place.
#include "fuzz_check.h"
#include "platform/device/virtual_device.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input_source.h"

#include <cmath>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pf::ScriptedInputSource src;
    if (!src.LoadText(std::string_view(reinterpret_cast<const char*>(data), size))) {
        FUZZ_CHECK(src.eventCount() == 0 && !src.error().empty());
        return 0;
    }
    pf::Input::Reset();
    pf::VirtualDevice::Install({});
    pf::Input::AddSource(&src);
    // Ten frames spread over the timeline, then one past its end.
    const double end = src.duration();
    for (int frame = 0; frame <= 10; ++frame) {
        pf::Input::Poll(end * frame / 10.0 + (frame == 10 ? 1.0 : 0.0));
        for (int i = 0; i < pf::Input::touchCount(); ++i) {
            const pf::Vec2 p = pf::Input::GetTouch(i).position;
            FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y));
        }
    }
    FUZZ_CHECK(src.done());
    pf::Input::Reset();
    pf::VirtualDevice::Uninstall();
    return 0;
}
