/*
 * Expands a composite format around one float. FormatComposite copies literal text and hands the
 * inside of each brace pair to FormatItem, which picks a fmt precision from the specifier or digit
 * pattern. Failure travels up as nullopt and replaces the whole result, including text already
 * built, with the plain value.
 */
#include "ui/composite_format.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <optional>

namespace {

// Reads an optional digit count. Empty text gives the fallback, while a non-digit or a count above
// 20 gives nullopt; checking inside the loop also keeps a long digit run from overflowing n.
std::optional<int> Digits(std::string_view s, int fallback) {
    if (s.empty()) return fallback;
    int n = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        n = n * 10 + (c - '0');
        if (n > 20) return std::nullopt;
    }
    return n;
}

// One "{0:F2}"-style item formatted, or nullopt when its format does not read.
std::optional<std::string> FormatItem(std::string_view item, float v) {
    const size_t colon = item.find(':');
    const std::string_view index = item.substr(0, colon);
    // The match is exact, so "{ 0}" and "{0,5}" are refused too.
    if (index != "0") return std::nullopt;
    if (colon == std::string_view::npos) return fmt::format("{}", v);
    const std::string_view form = item.substr(colon + 1);
    if (form.empty()) return fmt::format("{}", v);
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(form[0])));
    if (std::isalpha(static_cast<unsigned char>(form[0]))) {
        const std::string_view rest = form.substr(1);
        switch (kind) {
            case 'F':
            case 'N':
                if (auto n = Digits(rest, 2)) return fmt::format("{:.{}f}", v, *n);
                return std::nullopt;
            case 'P':
                // The value is a fraction: 0.25 with P0 gives "25%".
                if (auto n = Digits(rest, 2)) return fmt::format("{:.{}f}%", v * 100.f, *n);
                return std::nullopt;
            case 'D':
                // Here the number is a minimum width padded with zeros: 7.6 with D3 rounds to 8
                // and gives "008".
                if (auto n = Digits(rest, 1))
                    return fmt::format("{:0{}d}", static_cast<long long>(std::lround(v)), *n);
                return std::nullopt;
            case 'E':
                if (auto n = Digits(rest, 6)) return fmt::format("{:.{}E}", v, *n);
                return std::nullopt;
            case 'G':
                if (Digits(rest, 0)) return fmt::format("{}", v);
                return std::nullopt;
            default:
                return std::nullopt;
        }
    }
    // A digit pattern: 0 and # before an optional point, 0 and # after it.
    const size_t point = form.find('.');
    for (size_t i = 0; i < form.size(); ++i) {
        const char c = form[i];
        // Only the first point passes, so "0.0.0" is refused.
        if (c != '0' && c != '#' && !(c == '.' && i == point)) return std::nullopt;
    }
    // Both 0 and # count as a fixed decimal: "#0.0" has size 4 and its point at 2, which leaves 1.
    const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(form.size() - point - 1);
    return fmt::format("{:.{}f}", v, decimals);
}

}  // namespace

std::string FormatComposite(std::string_view format, float value) {
    std::string out;
    out.reserve(format.size() + 8);
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '{') {
            if (i + 1 < format.size() && format[i + 1] == '{') {
                out += '{';
                ++i;
                continue;
            }
            const size_t close = format.find('}', i + 1);
            if (close == std::string_view::npos) return fmt::format("{}", value);
            const std::optional<std::string> item = FormatItem(format.substr(i + 1, close - i - 1), value);
            if (!item) return fmt::format("{}", value);
            out += *item;
            // The loop's own increment then steps past the closing brace.
            i = close;
        } else if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return fmt::format("{}", value);
        } else {
            out += c;
        }
    }
    return out;
}
