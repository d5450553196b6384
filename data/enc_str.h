#pragma once
// EncStr: the app's encrypted text codec, for everything it keeps locally (preferences, the remote
// settings backup, the built-in default settings). Static; main thread only.
//
// Stored layout of a text T with head length h (h >= 0, chosen by the caller and the same for
// encoding and decoding):
//   h random bytes in the clear | AES-256-CBC/PKCS#7 of (h further random bytes | UTF-8 of T)
// The text form is standard Base64 of the whole layout. The random heads make every encoding of the
// same text different. Key and IV come from PBKDF2-HMAC-SHA1 (1000 rounds) over the build's codec
// password and salt: bytes 0-31 are the key, 32-47 the IV.
//
// Decoding never fails loudly: missing, malformed (bad Base64, not whole blocks, bad padding) or
// too-short input gives the empty string, which callers treat as an absent value. Decoding with a
// different head length than the value was made with gives damaged text, not the original.
// A wrong password is caught by the padding check except for about 1 value in 256, which then
// decodes to garbage; callers parse the result and fall back to defaults.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// AES-256-CBC with PKCS#7 and a fixed key and IV derived once from a password and a salt.
class AesCipher {
public:
    AesCipher(std::string_view password, std::string_view salt);
    std::vector<uint8_t> Encrypt(std::span<const uint8_t> plain) const;
    // nullopt when the input is not whole blocks or the padding is wrong.
    std::optional<std::vector<uint8_t>> Decrypt(std::span<const uint8_t> cipher) const;

private:
    std::array<uint8_t, 32> _key{};
    std::array<uint8_t, 16> _iv{};
};

class EncStr {
public:
    static std::string EncData(std::string_view src, int headBytes);
    static std::string DecData(std::string_view src, int headBytes);
    static std::vector<uint8_t> EncDataToByte(std::string_view src, int headBytes);
    static std::string DecDataFrByte(std::span<const uint8_t> src, int headBytes);

    // Base64 of UTF-8(src) XOR the key's bytes repeated; the key must not be empty (an empty key
    // gives the empty string).
    static std::string EncXOR(std::string_view src, std::string_view key);
    static std::string DecXOR(std::string_view src, std::string_view key);

    // The byte layout with another cipher (the asset generator, tests).
    static std::vector<uint8_t> EncDataToByte(std::string_view src, int headBytes, const AesCipher& cipher);
    static std::string DecDataFrByte(std::span<const uint8_t> src, int headBytes, const AesCipher& cipher);

    // The cipher of this build, made on first use and kept for the run.
    static const AesCipher& Cipher();
};
