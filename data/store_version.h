#pragma once
// App versions as the store prompts compare them: dotted numbers of two to four components
// (major.minor[.build[.revision]]), compared component by component, a missing component lower
// than any present one (1.2 < 1.2.0). Plain functions; any thread.
#include <array>
#include <compare>
#include <optional>
#include <string_view>

struct StoreVersion {
    std::array<int, 4> parts{-1, -1, -1, -1};  // -1: missing
    // Written out: not every standard library orders std::array with <=> yet.
    friend std::strong_ordering operator<=>(const StoreVersion& a, const StoreVersion& b) {
        for (size_t i = 0; i < a.parts.size(); ++i)
            if (a.parts[i] != b.parts[i]) return a.parts[i] <=> b.parts[i];
        return std::strong_ordering::equal;
    }
    friend bool operator==(const StoreVersion&, const StoreVersion&) = default;

    // nullopt for anything but 2-4 dot-separated non-negative integers.
    static std::optional<StoreVersion> Parse(std::string_view text);
};
