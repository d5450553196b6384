#include "data/enc_str.h"

#include <gtest/gtest.h>

#include <set>

#include "data/base64.h"

namespace {

std::vector<uint8_t> fromHex(std::string_view hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

const std::string kTexts[] = {
    "a",
    "12345678901234",                             // 14 bytes: with head 2, exactly one block of plain text
    "123456789012345",                            // 15
    "1234567890123456",                           // 16
    "{\"Ver\":\"1.0\",\"Haptic\":true}",          // a record
    "\xE3\x81\x82\xE3\x81\x84 \xF0\x9F\x8C\x8A",  // multi-byte UTF-8
    std::string(5000, 'x'),
};

TEST(EncStrTest, RoundTripsForEveryHeadLength) {
    for (int head : {0, 1, 2, 3, 4, 15, 16, 17, 40}) {
        for (const std::string& text : kTexts) {
            SCOPED_TRACE("head " + std::to_string(head) + " text " + text.substr(0, 20));
            EXPECT_EQ(EncStr::DecData(EncStr::EncData(text, head), head), text);
            EXPECT_EQ(EncStr::DecDataFrByte(EncStr::EncDataToByte(text, head), head), text);
        }
    }
}

TEST(EncStrTest, LayoutLengths) {
    for (int head : {0, 2, 3, 4, 17}) {
        for (size_t n : {size_t(0), size_t(1), size_t(13), size_t(14), size_t(15), size_t(16), size_t(30),
                         size_t(100)}) {
            const auto bytes = EncStr::EncDataToByte(std::string(n, 'q'), head);
            const size_t h = size_t(head);
            EXPECT_EQ(bytes.size(), h + 16 * ((h + n) / 16 + 1)) << "head " << head << " n " << n;
        }
    }
    // The empty text: 2 + 16 bytes, 24 Base64 characters, decoding to "" like a failure would.
    const std::string empty = EncStr::EncData("", 2);
    EXPECT_EQ(empty.size(), 24u);
    EXPECT_EQ(EncStr::DecData(empty, 2), "");
    // 14 bytes after a 2-byte inner head fill one block: PKCS#7 adds a whole block.
    EXPECT_EQ(EncStr::EncDataToByte("12345678901234", 2).size(), 2u + 32u);
}

TEST(EncStrTest, SameTextNeverStoresTheSameTwice) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) seen.insert(EncStr::EncData("{\"LchCnt\":1}", 2));
    EXPECT_EQ(seen.size(), 20u);
    for (const std::string& s : seen) EXPECT_EQ(EncStr::DecData(s, 2), "{\"LchCnt\":1}");
}

// The stored format must not drift: key and IV are one PBKDF2-HMAC-SHA1 stream of 1000 rounds (key
// first), AES-256-CBC with PKCS#7. Expected bytes were made with independent tools.
TEST(EncStrTest, KnownAnswerForTheCipher) {
    const AesCipher cipher("TestPassword0123456789abcdefABCD", "TestSalt0123456789abcdefghijKLMN");
    const auto bytes = EncStr::EncDataToByte("Hello, slosh!", 0, cipher);
    EXPECT_EQ(bytes, fromHex("a047b2540207773c95918cbb7f2e79e5"));
    EXPECT_EQ(EncStr::DecDataFrByte(bytes, 0, cipher), "Hello, slosh!");
}

TEST(EncStrTest, MalformedInputDecodesToEmpty) {
    const std::string good = EncStr::EncData("some stored text", 2);
    const std::vector<uint8_t> goodBytes = EncStr::EncDataToByte("some stored text", 2);
    const std::string cases[] = {
        "",
        "not base64!",
        "QUJD",                                    // valid Base64, 3 bytes: no whole block
        good.substr(0, good.size() - 4),           // cut by a Base64 quantum: not whole blocks
        good.substr(0, good.size() - 1),           // not a Base64 length
        good.substr(0, 8) + " " + good.substr(9),  // white space inside
        "=" + good.substr(1),                      // padding in front
        std::string("QU\0D", 4),
    };
    for (const std::string& c : cases) EXPECT_EQ(EncStr::DecData(c, 2), "") << c;

    std::vector<uint8_t> cut(goodBytes.begin(), goodBytes.end() - 1);
    EXPECT_EQ(EncStr::DecDataFrByte(cut, 2), "");
    EXPECT_EQ(EncStr::DecDataFrByte({}, 2), "");
    // A head longer than the data leaves nothing to decrypt.
    EXPECT_EQ(EncStr::DecDataFrByte(goodBytes, int(goodBytes.size())), "");
    EXPECT_EQ(EncStr::DecDataFrByte(goodBytes, int(goodBytes.size()) + 5), "");
}

TEST(EncStrTest, WrongHeadLengthNeverGivesTheText) {
    const std::string text = "{\"Tilt\":1,\"VolSE\":0.5,\"Lang\":\"Japanese\"}";
    for (auto [enc, dec] : {std::pair{2, 0}, {2, 1}, {2, 3}, {2, 18}, {4, 2}, {3, 4}, {0, 16}}) {
        for (int i = 0; i < 8; ++i) {
            EXPECT_NE(EncStr::DecData(EncStr::EncData(text, enc), dec), text) << enc << " as " << dec;
        }
    }
}

// The padding check catches a wrong password for all but about 1 value in 256; the rest decode to
// garbage, never to the text.
TEST(EncStrTest, WrongPasswordGivesEmptyOrGarbage) {
    const AesCipher mine("TestPassword0123456789abcdefABCD", "TestSalt0123456789abcdefghijKLMN");
    const AesCipher other("OtherPassword123456789abcdefABCD", "TestSalt0123456789abcdefghijKLMN");
    const std::string text = "{\"LchCnt\":3}";
    int empty = 0;
    for (int i = 0; i < 64; ++i) {
        const std::string out = EncStr::DecDataFrByte(EncStr::EncDataToByte(text, 2, mine), 2, other);
        EXPECT_NE(out, text);
        empty += out.empty();
    }
    EXPECT_GE(empty, 56);
}

TEST(EncStrTest, XorWithKeys) {
    // A one-character key XORs every byte with it.
    const std::string once = EncStr::EncXOR("abc", "\x01");
    EXPECT_EQ(Base64Decode(once), (std::vector<uint8_t>{'a' ^ 1, 'b' ^ 1, 'c' ^ 1}));
    // Only the first bytes of a longer key are used.
    EXPECT_EQ(EncStr::EncXOR("ab", "XYZW"), EncStr::EncXOR("ab", "XY"));
    EXPECT_EQ(Base64Decode(EncStr::EncXOR("abcde", "XY")),
              (std::vector<uint8_t>{'a' ^ 'X', 'b' ^ 'Y', 'c' ^ 'X', 'd' ^ 'Y', 'e' ^ 'X'}));
    for (const std::string& text : kTexts)
        EXPECT_EQ(EncStr::DecXOR(EncStr::EncXOR(text, "k3y"), "k3y"), text);
    EXPECT_EQ(EncStr::EncXOR("abc", ""), "");
    EXPECT_EQ(EncStr::DecXOR("***", "k"), "");
}

TEST(Base64Test, StandardAlphabetWithPadding) {
    const struct {
        std::string plain, encoded;
    } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xfb\xff", "+/8="}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes(c.plain.begin(), c.plain.end());
        EXPECT_EQ(Base64Encode(bytes), c.encoded);
        EXPECT_EQ(Base64Decode(c.encoded), bytes);
    }
    for (const char* bad : {"Zg=", "Z===", "Zg=a", "Zm9v\n", "-_8=", "Zm=v"})
        EXPECT_FALSE(Base64Decode(bad)) << bad;
}

}  // namespace
