#pragma once
// std::from_chars and std::to_chars for floating-point numbers, where the standard library has
// them, and the same contract built on the C library where it does not (the libc++ of the
// browser toolchain has only the integer forms). Locale-independent only as far as the C
// library is: the program never sets a locale.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define PF_FLOAT_CHARS_FROM_C 1
#endif

namespace pf {

struct FloatFromChars {
    const char* ptr;
    std::errc ec;
};

template <class T>
FloatFromChars FromChars(const char* first, const char* last, T& value) {
#ifndef PF_FLOAT_CHARS_FROM_C
    const auto r = std::from_chars(first, last, value);
    return {r.ptr, r.ec};
#else
    // from_chars takes no leading space or plus sign and leaves `value` alone on failure.
    if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '+')
        return {first, std::errc::invalid_argument};
    const std::string text(first, last);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    value = static_cast<T>(v);
    return {first + (end - text.c_str()), std::errc()};
#endif
}

// The shortest decimal text that reads back as the same float.
inline std::to_chars_result ToChars(char* first, char* last, float value) {
#ifndef PF_FLOAT_CHARS_FROM_C
    return std::to_chars(first, last, value);
#else
    char buf[32];
    int n = 0;
    for (int digits = 1; digits <= 9; ++digits) {
        n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
    for (int i = 0; i < n; ++i) first[i] = buf[i];
    return {first + n, std::errc()};
#endif
}

}  // namespace pf
