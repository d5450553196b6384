#pragma once
// JSON glue over nlohmann-json that never throws. Any thread; no shared state.
//
// ParseJson reports invalid text as nullopt. DumpJson writes compact text (no white space) and
// replaces invalid UTF-8 in strings instead of failing. ReadField reads one member of an object into
// a typed field only when the member exists and has a fitting type, so a record read from foreign
// JSON keeps its defaults for everything missing or mistyped:
//   bool        ← true/false only
//   int32_t     ← an integer in range, or a number with no fraction in range
//   int64_t     ← the same, 64-bit
//   float/double← any finite number
//   std::string ← a string only
// Write records with OrderedJson so that members keep their declaration order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pf {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

std::optional<Json> ParseJson(std::string_view text);
// Parsed into an object only: anything else (array, number, invalid) is nullopt.
std::optional<Json> ParseJsonObject(std::string_view text);

std::string DumpJson(const Json& j, int indent = -1);
std::string DumpJson(const OrderedJson& j, int indent = -1);

// The double a float prints as: 0.1f becomes 0.1 rather than 0.10000000149011612, so floats written
// to JSON read back to the same float and look like what was stored.
double FloatForJson(float f);

bool ReadField(const Json& obj, std::string_view key, bool& out);
bool ReadField(const Json& obj, std::string_view key, int32_t& out);
bool ReadField(const Json& obj, std::string_view key, int64_t& out);
bool ReadField(const Json& obj, std::string_view key, float& out);
bool ReadField(const Json& obj, std::string_view key, double& out);
bool ReadField(const Json& obj, std::string_view key, std::string& out);

}  // namespace pf
