/*
 * Encrypts text with AES-256-CBC behind random heads and opens it again, with a repeating-key XOR
 * form beside it. The string forms wrap the byte forms in Base64, and the overloads without a
 * cipher argument use the shared one from Cipher(). Encoder and decoder must agree on head length
 * and cipher, since neither is recorded in the output. Decoding failures come back as an empty
 * string, which a caller can't tell from an encoded empty text.
 */
#include "data/enc_str.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cassert>
#include <memory>
#include <random>

#include "data/base64.h"
#include "slosh/build_settings.h"

namespace {

constexpr int kPbkdf2Rounds = 1000;

using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CtxPtr newCtx() {
    return CtxPtr(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

// The heads only need to differ between calls; OpenSSL's generator is at hand, with a plain one
// behind it should it ever fail.
void randomBytes(uint8_t* out, size_t n) {
    if (n == 0) return;
    if (RAND_bytes(out, static_cast<int>(n)) == 1) return;
    static std::mt19937 rng{std::random_device{}()};
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(rng());
}

// With asserts compiled out, a negative length counts as 0, so the conversion to size_t can't wrap
// to a huge size.
size_t headLength(int headBytes) {
    assert(headBytes >= 0 && "head length must not be negative");
    return headBytes > 0 ? static_cast<size_t>(headBytes) : 0;
}

std::span<const uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The key must not be empty, or i % key.size() divides by zero; EncXOR and DecXOR turn that case
// away first. XOR undoes itself, so this one function serves both directions.
std::vector<uint8_t> xorWith(std::span<const uint8_t> data, std::string_view key) {
    std::vector<uint8_t> out(data.begin(), data.end());
    for (size_t i = 0; i < out.size(); ++i) out[i] ^= static_cast<uint8_t>(key[i % key.size()]);
    return out;
}

}  // namespace

AesCipher::AesCipher(std::string_view password, std::string_view salt) {
    // One run yields 32 key bytes and 16 IV bytes. The same password and salt rebuild the same
    // pair, which is what lets values stored in an earlier run be decrypted.
    uint8_t derived[48];
    const int ok =
        PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                               reinterpret_cast<const unsigned char*>(salt.data()),
                               static_cast<int>(salt.size()), kPbkdf2Rounds, sizeof derived, derived);
    assert(ok == 1);
    (void)ok;
    std::copy(derived, derived + 32, _key.begin());
    std::copy(derived + 32, derived + 48, _iv.begin());
}

std::vector<uint8_t> AesCipher::Encrypt(std::span<const uint8_t> plain) const {
    // PKCS#7 adds 1 to 16 bytes, so 16 spare bytes are enough: 20 bytes become 32, and 32 become
    // 48.
    std::vector<uint8_t> out(plain.size() + 16);
    CtxPtr ctx = newCtx();
    int n1 = 0, n2 = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, _key.data(), _iv.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out.data(), &n1, plain.data(), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + n1, &n2) != 1) {
        assert(false && "AES encryption cannot fail on valid input");
        return {};
    }
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

std::optional<std::vector<uint8_t>> AesCipher::Decrypt(std::span<const uint8_t> cipher) const {
    // Padding gives even an empty plaintext one full block, so empty input can't be a valid
    // ciphertext.
    if (cipher.empty() || cipher.size() % 16 != 0) return std::nullopt;
    std::vector<uint8_t> out(cipher.size() + 16);
    CtxPtr ctx = newCtx();
    int n1 = 0, n2 = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, _key.data(), _iv.data()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out.data(), &n1, cipher.data(), static_cast<int>(cipher.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out.data() + n1, &n2) != 1)
        return std::nullopt;
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

const AesCipher& EncStr::Cipher() {
    // Built on the first call only, so the PBKDF2 rounds are not paid again for each value.
    static const AesCipher rij(slosh::build::kCodecPassword, slosh::build::kCodecSalt);
    return rij;
}

std::vector<uint8_t> EncStr::EncDataToByte(std::string_view src, int headBytes, const AesCipher& cipher) {
    const size_t h = headLength(headBytes);
    std::vector<uint8_t> plain(h + src.size());
    // The IV is fixed, so this inner head is what varies the ciphertext of equal texts: CBC
    // carries its randomness into the later blocks.
    randomBytes(plain.data(), h);
    std::copy(src.begin(), src.end(), plain.begin() + static_cast<ptrdiff_t>(h));
    const std::vector<uint8_t> sealed = cipher.Encrypt(plain);

    // With h = 4 and a 10-byte text, plain has 14 bytes, sealed 16 and the result 20.
    std::vector<uint8_t> out(h + sealed.size());
    randomBytes(out.data(), h);
    std::copy(sealed.begin(), sealed.end(), out.begin() + static_cast<ptrdiff_t>(h));
    return out;
}

std::string EncStr::DecDataFrByte(std::span<const uint8_t> src, int headBytes, const AesCipher& cipher) {
    const size_t h = headLength(headBytes);
    // subspan(h) needs h to lie within src; at equality there is nothing left to decrypt.
    if (src.size() <= h) return {};
    const auto plain = cipher.Decrypt(src.subspan(h));
    // Fewer than h bytes would put the start iterator past the end. Exactly h bytes is an encoded
    // empty text.
    if (!plain || plain->size() < h) return {};
    return std::string(plain->begin() + static_cast<ptrdiff_t>(h), plain->end());
}

std::vector<uint8_t> EncStr::EncDataToByte(std::string_view src, int headBytes) {
    return EncDataToByte(src, headBytes, Cipher());
}

std::string EncStr::DecDataFrByte(std::span<const uint8_t> src, int headBytes) {
    return DecDataFrByte(src, headBytes, Cipher());
}

std::string EncStr::EncData(std::string_view src, int headBytes) {
    return Base64Encode(EncDataToByte(src, headBytes));
}

std::string EncStr::DecData(std::string_view src, int headBytes) {
    if (src.empty()) return {};
    const auto bytes = Base64Decode(src);
    if (!bytes) return {};
    return DecDataFrByte(*bytes, headBytes);
}

std::string EncStr::EncXOR(std::string_view src, std::string_view key) {
    if (key.empty()) return {};
    return Base64Encode(xorWith(bytesOf(src), key));
}

// A wrong key is not noticed: it gives other bytes of the same length.
std::string EncStr::DecXOR(std::string_view src, std::string_view key) {
    if (key.empty()) return {};
    const auto bytes = Base64Decode(src);
    if (!bytes) return {};
    const std::vector<uint8_t> plain = xorWith(*bytes, key);
    return std::string(plain.begin(), plain.end());
}
