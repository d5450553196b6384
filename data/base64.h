#pragma once
// Standard Base64 (A–Z a–z 0–9 + /, "=" padding, no line breaks). Any thread.
// Decoding is strict: a length that is not a multiple of 4, a character outside the alphabet
// (white space included) or misplaced padding is an error.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

std::string Base64Encode(std::span<const uint8_t> bytes);
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);
