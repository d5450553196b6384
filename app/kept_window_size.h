#pragma once
// The desktop window's size, kept from one run to the next. It is stored beside the preferences
// record, as its own entry of the shared store (WINDOW_SIZE_KEY, "WxH" in window points), so the
// record itself keeps its format and builds that know nothing of the entry read it as before.
//
// Which size a run opens at: --size or --device say what the emulated phone is, so they win for
// that run; a fullscreen window takes the display; otherwise the kept size, if any. A size is kept
// only when the user changed the window's size (RenderRuntime::userWindowSize), so a run given
// --size and left alone leaves the kept size as it was. A stored value that is not a sane size
// is ignored. Main thread only.
#include "platform/base/types.h"

#include <optional>
#include <string>

namespace pf {
class KeyValueStore;
}

inline constexpr const char* WINDOW_SIZE_KEY = "WindowSize";

std::optional<pf::Vec2Int> LoadKeptWindowSize(pf::KeyValueStore& store);
bool KeepWindowSize(pf::KeyValueStore& store, pf::Vec2Int size);

struct WindowSizeAsked {
    std::string size;    // --size
    std::string device;  // --device
    bool fullscreen = false;
};
// The size a window run opens at from the store, or nullopt when the command line decides it.
std::optional<pf::Vec2Int> KeptWindowSizeForRun(const WindowSizeAsked& asked, pf::KeyValueStore& store);
