#include "app/kept_window_size.h"

#include "platform/device/virtual_device.h"
#include "platform/storage/key_value_store.h"

#include <string>

namespace {

// Smaller than this no menu can be used; a value like it in the store is not one the user meant.
constexpr int MIN_SIDE = 120;

bool Sane(pf::Vec2Int s) {
    return s.x >= MIN_SIDE && s.y >= MIN_SIDE;
}

}  // namespace

std::optional<pf::Vec2Int> LoadKeptWindowSize(pf::KeyValueStore& store) {
    const std::optional<pf::Vec2Int> s = pf::ParseScreenSize(store.Get(WINDOW_SIZE_KEY));
    if (!s || !Sane(*s)) return std::nullopt;
    return s;
}

bool KeepWindowSize(pf::KeyValueStore& store, pf::Vec2Int size) {
    if (!Sane(size) || !pf::ParseScreenSize(std::to_string(size.x) + "x" + std::to_string(size.y)))
        return false;
    return store.Set(WINDOW_SIZE_KEY, std::to_string(size.x) + "x" + std::to_string(size.y));
}

std::optional<pf::Vec2Int> KeptWindowSizeForRun(const WindowSizeAsked& asked, pf::KeyValueStore& store) {
    if (!asked.size.empty() || !asked.device.empty() || asked.fullscreen) return std::nullopt;
    return LoadKeptWindowSize(store);
}
