/*
 * Splits the text at its dots and accepts it only if each piece is entirely a number, leaving
 * unfilled components at -1.
 */
#include "data/store_version.h"

#include <charconv>

std::optional<StoreVersion> StoreVersion::Parse(std::string_view text) {
    StoreVersion v;
    int count = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        const std::string_view part =
            text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
        // Nine digits at most, 999999999, fit an int. The empty test rejects "", "1..2" and a
        // trailing dot.
        if (count == 4 || part.empty() || part.size() > 9) return std::nullopt;
        int n = 0;
        const auto r = std::from_chars(part.data(), part.data() + part.size(), n);
        // The pointer test rejects leftovers such as the "b" in "1.2b".
        if (r.ec != std::errc() || r.ptr != part.data() + part.size() || n < 0) return std::nullopt;
        v.parts[size_t(count++)] = n;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (count < 2) return std::nullopt;
    return v;
}
