/*
 * Turns text into JSON values and back, and copies single members into typed variables. Every
 * ReadField overload finds its member through one shared lookup and assigns `out` only once the
 * type and range checks have passed, so a false return leaves the caller's value as it was. The
 * two integer overloads share a template, and the float overload narrows what the double one read.
 */
#include "platform/storage/json.h"
#include "platform/base/float_chars.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace pf {
namespace {

// The result points into `obj`, so it is valid only while `obj` lives unchanged.
const Json* member(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

template <class Int>
bool readInt(const Json& obj, std::string_view key, Int& out) {
    const Json* v = member(obj, key);
    if (!v || !v->is_number()) return false;
    if (v->is_number_integer()) {
        // Compared as unsigned first: a value above the int64_t maximum would turn negative if
        // fetched as int64_t.
        if (v->is_number_unsigned()) {
            const auto u = v->get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<Int>::max())) return false;
            out = static_cast<Int>(u);
            return true;
        }
        const auto i = v->get<int64_t>();
        if (i < std::numeric_limits<Int>::min() || i > std::numeric_limits<Int>::max()) return false;
        out = static_cast<Int>(i);
        return true;
    }
    const double d = v->get<double>();
    // 2^63 is not representable in int64; the bounds below are exact doubles.
    const double lo = static_cast<double>(std::numeric_limits<Int>::min());
    const double hi = -lo;
    // For int32_t, 3.0 is stored as 3, 2.5 fails the floor test and 2147483648.0 equals `hi` and
    // is refused. The range test must precede the cast, which is undefined for a value that does
    // not fit.
    if (!std::isfinite(d) || d != std::floor(d) || d < lo || d >= hi) return false;
    out = static_cast<Int>(d);
    return true;
}

template <class J>
std::string dump(const J& j, int indent) {
    try {
        return j.dump(indent, ' ', false, nlohmann::detail::error_handler_t::replace);
    } catch (...) {
        // No JSON value dumps to empty text, so an empty result means failure.
        return {};
    }
}

}  // namespace

std::optional<Json> ParseJson(std::string_view text) {
    try {
        Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
        // With exceptions off, a syntax error yields a discarded value; the catch covers the rest,
        // such as running out of memory.
        if (j.is_discarded()) return std::nullopt;
        return j;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<Json> ParseJsonObject(std::string_view text) {
    auto j = ParseJson(text);
    if (!j || !j->is_object()) return std::nullopt;
    return j;
}

std::string DumpJson(const Json& j, int indent) {
    return dump(j, indent);
}
std::string DumpJson(const OrderedJson& j, int indent) {
    return dump(j, indent);
}

double FloatForJson(float f) {
    // NaN and infinities have no JSON number form; nlohmann dumps them as null.
    if (!std::isfinite(f)) return static_cast<double>(f);
    char buf[32];
    const auto r = pf::ToChars(buf, buf + sizeof buf, f);
    double d = 0;
    pf::FromChars(buf, r.ptr, d);
    return d;
}

bool ReadField(const Json& obj, std::string_view key, bool& out) {
    const Json* v = member(obj, key);
    if (!v || !v->is_boolean()) return false;
    out = v->get<bool>();
    return true;
}

bool ReadField(const Json& obj, std::string_view key, int32_t& out) {
    return readInt(obj, key, out);
}
bool ReadField(const Json& obj, std::string_view key, int64_t& out) {
    return readInt(obj, key, out);
}

bool ReadField(const Json& obj, std::string_view key, double& out) {
    const Json* v = member(obj, key);
    if (!v || !v->is_number()) return false;
    // Integers are converted too, and may be rounded beyond 2^53.
    out = v->get<double>();
    return true;
}

bool ReadField(const Json& obj, std::string_view key, float& out) {
    double d = 0;
    if (!ReadField(obj, key, d)) return false;
    // Up to half a step above the largest float still rounds to it (its shortest text does so).
    constexpr double kLimit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
    // The bound itself is excluded, since that tie rounds to infinity.
    if (!std::isfinite(d) || !(std::fabs(d) < kLimit)) return false;
    out = static_cast<float>(d);
    return true;
}

bool ReadField(const Json& obj, std::string_view key, std::string& out) {
    const Json* v = member(obj, key);
    if (!v || !v->is_string()) return false;
    out = v->get<std::string>();
    return true;
}

}  // namespace pf
