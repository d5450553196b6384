#pragma once
// Built-in resources looked up by name, like "Localization" or "Contents/Pack01". Main thread only.
//
// A name is a relative path without extension; it is looked up in each root in turn (the build's
// generated assets first, then the source tree's assets/), and in a root the file "<name>" or else
// the first (in byte order) "<name>.<ext>" wins. Names with "..", "." or empty segments, a leading
// slash, a backslash or a NUL are refused, so a name can never reach outside the roots.
//
// The roots come from the build; SLOSH_ASSET_PATH (folders separated by ':') or SetRoots replaces
// them at run time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class Resources {
public:
    // nullopt when the name is not found, or its file is not a regular file of at most maxBytes
    // (every built-in resource is far smaller than the default).
    static constexpr size_t MAX_BYTES = size_t(16) << 20;
    static std::optional<std::vector<uint8_t>> LoadBytes(std::string_view name, size_t maxBytes = MAX_BYTES);
    static std::optional<std::string> LoadText(std::string_view name, size_t maxBytes = MAX_BYTES);
    // The full path of the file a name resolves to, or nullopt.
    static std::optional<std::string> Find(std::string_view name);
    // Names (folder + "/" + stem) of the resources directly inside `folder`, across all roots,
    // sorted and without duplicates. "" lists the roots' top level.
    static std::vector<std::string> List(std::string_view folder);

    static void SetRoots(std::vector<std::string> roots);
    static const std::vector<std::string>& Roots();
    // The roots of the build (or of SLOSH_ASSET_PATH when it is set).
    static std::vector<std::string> DefaultRoots();

    static bool IsSafeName(std::string_view name);
};

}  // namespace pf
