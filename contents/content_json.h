#pragma once
// Reading content records and the pack list from JSON. Tolerant: a missing member keeps the
// record's default, a member of the wrong type keeps the default, more than seven materials keep
// the first seven, unknown members are ignored. Colours are [r, g, b] or [r, g, b, a] (alpha 1
// when left out) or {"r":..,"g":..,"b":..,"a":..}; Vec3 values are [x, y, z]. Every number is then
// held to a drawable range (sizes 0..2, colour channels 0..64 with alpha 0..1, powers 0..256,
// material shares 0..1000, the post-processing values to their usual ranges).
//
// Pack list format (resource "contents/ContentPackList"):
//   {"PackList": [{"PackID": "Basic", "Memo": "...", "ContentList": [{"Content": "Water"}, "Lava"]}]}
// Every "Content" names a content record resource "contents/<name>". A record without "_guid"
// takes its resource name as its id, so no two contents share the empty id.
#include "contents/content_pack_list.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Fills `cs` from a JSON object; anything that is not an object leaves the defaults.
void ContSettingFromJson(const nlohmann::json& j, ContSetting& cs);
std::optional<ContSetting> ContSettingFromText(std::string_view text);

// Loads the pack list; `loadText(name)` gives the text of a resource or nullopt. Contents that are
// missing or not JSON are left out of their pack (a pack may end up empty), each with one line on
// stderr naming the file and the reason. Never fails: a missing
// or broken pack list gives an empty list.
using ContentTextLoader = std::function<std::optional<std::string>(std::string_view name)>;
// Far above any real list (the shipped one has a handful of looks): a text over the file limit is
// left out unread, and packs or contents past the counts are left out, each with a line on stderr.
inline constexpr size_t CONTENT_MAX_FILE_BYTES = size_t(256) << 10;
inline constexpr size_t CONTENT_MAX_PACKS = 256;
inline constexpr int CONTENT_MAX_CONTENTS = 1024;
std::unique_ptr<ContentPackList> LoadContentPackList(std::string_view listName,
                                                     const ContentTextLoader& loadText);

// The shipped list from the built-in resources ("contents/ContentPackList").
std::unique_ptr<ContentPackList> LoadBuiltinContentPackList();

// A list holding one default content in one pack: what the app runs with when the shipped list is
// missing or empty, so that there is always something to select.
std::unique_ptr<ContentPackList> MakeFallbackContentPackList();
