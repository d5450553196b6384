/*
 * Converts between bytes and padded Base64 through OpenSSL's block functions, checking text before
 * decoding because EVP_DecodeBlock alone tolerates surrounding white space and does not report how
 * much of its output came from padding.
 */
#include "data/base64.h"

#include <openssl/evp.h>

namespace {

bool inAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return {};
    // Each started group of 3 bytes takes 4 characters, so 4 bytes need 8. EVP_EncodeBlock also
    // writes a closing NUL, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    // EVP_EncodeBlock takes an int length; our texts are far below 1.5 GB.
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    if (text.empty()) return std::vector<uint8_t>{};
    size_t pad = 0;
    if (text.back() == '=') ++pad;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++pad;
    if (pad == 1 && text.back() != '=') return std::nullopt;
    for (size_t i = 0; i < text.size() - pad; ++i)
        if (!inAlphabet(text[i])) return std::nullopt;
    if (text.size() > 0x7fffffff) return std::nullopt;
    // OpenSSL decodes the padding as zero bytes; they are cut off below.
    std::vector<uint8_t> out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0 || static_cast<size_t>(n) != out.size()) return std::nullopt;
    // "QQ==" decodes to 3 bytes with pad 2, leaving the single byte "A".
    out.resize(out.size() - pad);
    return out;
}
