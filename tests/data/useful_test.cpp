/*
 * Exercises the Useful helpers against a temporary data folder: paths and encoded files, JSON
 * conversion, platform and system version parsing, the network query, random strings and the
 * letter encoding. Facts about the device are injected as lambdas through SetDeviceQueries, and
 * the fixture removes them after each test. Bad input is expected to yield a neutral result, such
 * as empty text, a default object or no value, instead of an exception.
 */
#include "core/useful.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "data/app_data.h"
#include "data/enc_str.h"
#include "platform/scene/random.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/storage_test_support.h"

namespace {

using storage_test::TempDir;

class UsefulTest : public ::testing::Test {
protected:
    void SetUp() override { pf::DataFolder::SetPath(dir / "data"); }
    // Some tests inject lambdas that refer to their own local variables. Those are gone by now, so
    // the queries must be dropped before anything calls them again.
    void TearDown() override {
        pf::DataFolder::SetPath("");
        Useful::ResetForTests();
    }
    TempDir dir;
};

TEST_F(UsefulTest, PathsAndEncryptedFiles) {
    // DPath ends with a slash, which lets PPath append the name directly.
    EXPECT_EQ(Useful::DPath(), dir / "data/");
    EXPECT_EQ(Useful::PPath("Backup01"), dir / "data/Backup01");

    const std::string path = Useful::PPath("Backup01");
    // The same number, 4, has to be given when writing, reading and decoding a file.
    EXPECT_EQ(Useful::readJsonFromFile(path, 4), "") << "missing file";
    ASSERT_TRUE(Useful::saveJsonToFile("{\"a\":1}", path, 4));
    EXPECT_EQ(Useful::readJsonFromFile(path, 4), "{\"a\":1}");
    // The raw bytes decode directly with EncStr, so the file holds the encoded data and no header
    // of its own.
    const auto bytes = Useful::ReadFileBytes(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(EncStr::DecDataFrByte(*bytes, 4), "{\"a\":1}") << "the codec's byte form";

    // Overwrites the file with bytes that are no valid encoding. Reading then gives the same empty
    // text as a missing file, so callers cannot tell the two cases apart.
    ASSERT_TRUE(Useful::SaveFileBytes(path, std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Useful::readJsonFromFile(path, 4), "") << "damaged file";
    // Saving does not create missing parent folders; it reports failure.
    EXPECT_FALSE(Useful::SaveFileBytes(dir / "missing/folder/file", std::vector<uint8_t>{1}));
    EXPECT_FALSE(Useful::ReadFileBytes(dir / "missing").has_value());
}

TEST_F(UsefulTest, JsonConversionsNeverRaise) {
    // The last two are valid JSON but not objects, and count as failures too. JsonToData hides the
    // failure behind a default object, whose Tilt is 1, while the other two report it.
    for (const char* bad : {"", "not json", "[1]", "null"}) {
        EXPECT_EQ(Useful::JsonToData<AppData>(bad).Tilt, 1) << bad;
        EXPECT_FALSE(Useful::JsonToDataOrNull<AppData>(bad).has_value()) << bad;
        AppData dst;
        dst.Lang = "French";
        EXPECT_FALSE(Useful::JsonToDataOverwrite(bad, dst)) << bad;
        EXPECT_EQ(dst.Lang, "French");
    }
    EXPECT_EQ(Useful::ToJson(static_cast<AppData*>(nullptr)), "");
}

TEST_F(UsefulTest, OverwriteChangesOnlyThePresentFieldsAndRunsTheHooks) {
    AppData dst;
    dst.Lang = "French";
    dst.VolSE = 0.3f;
    // The date arrives as text under "reviewDt" and is checked through ReviewDate, so it must have
    // been converted during the overwrite. 0.75 is exact in binary, which allows the equality test
    // on the float.
    ASSERT_TRUE(Useful::JsonToDataOverwrite(R"({"VolSE":0.75,"reviewDt":"2022-01-01T00:00:00"})", dst));
    EXPECT_EQ(dst.Lang, "French");
    EXPECT_EQ(dst.VolSE, 0.75f);
    EXPECT_EQ(QuibExtensions::ToStrH(dst.ReviewDate), "2022-01-01T00:00:00");

    AppData d;
    // Writing modifies `d`, so its Date and Ver are read only afterwards. Passing them to the
    // second writing keeps a newer time stamp from making the two texts differ.
    const std::string json = Useful::ToJson(d);
    EXPECT_EQ(d.Ver, Useful::AppVersion()) << "the before-writing hook ran";
    EXPECT_EQ(Useful::JsonToData<AppData>(json).ToJson(d.Date, d.Ver), json);
}

TEST_F(UsefulTest, OsidFromTheAppIdentifier) {
    // The platform is the component before the last: "ggla" in the first row, "a" in "a.b". A
    // single component, an empty last one or a hyphen in it gives "other".
    const struct {
        const char* id;
        const char* osid;
    } cases[] = {{"com.quib.ggla.slosh", "ggla"},
                 {"com.quib.aios.slosh", "aios"},
                 {"a.b", "a"},
                 {"slosh", "other"},
                 {"", "other"},
                 {"com.quib.slo-sh", "other"},
                 {"com.quib.ggla.", "other"}};
    for (const auto& c : cases) EXPECT_EQ(Useful::OsidFromAppId(c.id), c.osid) << c.id;

    Useful::SetDeviceQueries({.appIdentifier = [] { return std::string("jp.maker.aios.app"); }});
    EXPECT_EQ(Useful::OSID(), "aios");
}

TEST_F(UsefulTest, SysVerFromTheSystemDescription) {
    // The first run of digits, dot, digits counts. In the Android row 10 and 29 have no dot after
    // them, so the build number is taken. Without a match the result is the largest float, which
    // passes any minimum version.
    const struct {
        const char* os;
        float v;
    } cases[] = {{"iOS 13.4.1", 13.4f},
                 {"Android OS 10 / API-29 (QP1A.190711.020)", 190711.020f},
                 {"Linux 6.1.0-13-amd64", 6.1f},
                 {"Windows 10", std::numeric_limits<float>::max()},
                 {"", std::numeric_limits<float>::max()}};
    for (const auto& c : cases) EXPECT_EQ(Useful::SysVerFromDescription(c.os), c.v) << c.os;
    EXPECT_EQ(std::numeric_limits<float>::max(), 3.4028235e38f);
}

TEST_F(UsefulTest, NetworkIsAskedOncePerFrame) {
    int frame = 5, asked = 0;
    bool unreachable = true;
    Useful::SetDeviceQueries({.internetUnreachable =
                                  [&] {
                                      ++asked;
                                      return unreachable;
                                  },
                              .frameCount = [&] { return frame; }});
    EXPECT_TRUE(Useful::NotNetAvailable());
    unreachable = false;
    EXPECT_TRUE(Useful::NotNetAvailable()) << "cached within the frame";
    EXPECT_EQ(asked, 1);
    // Only a change of the frame number makes the next call ask again.
    ++frame;
    EXPECT_FALSE(Useful::NotNetAvailable());
    EXPECT_EQ(asked, 2);
}

TEST_F(UsefulTest, FirstNetworkTestBeforeAnyFrameAsks) {
    // Frame 0 is the trap: a cache that started out marked as filled for frame 0 would answer
    // without asking.
    Useful::SetDeviceQueries({.internetUnreachable = [] { return true; }, .frameCount = [] { return 0; }});
    EXPECT_TRUE(Useful::NotNetAvailable());
}

TEST_F(UsefulTest, RandomStrings) {
    pf::Random::SetSeed(7);
    EXPECT_EQ(Useful::GenRandomStr(0), "");
    const std::string allowed = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // With 62 characters each is expected about 322 times in 20000 draws, so one that never
    // appears points to a wrong range. The fixed seed makes the run repeatable.
    const std::string s = Useful::GenRandomStr(20000);
    ASSERT_EQ(s.size(), 20000u);
    std::set<char> seen(s.begin(), s.end());
    EXPECT_EQ(seen.size(), 62u) << "every character, the last one 'Z' included, appears";
    for (char c : seen) EXPECT_NE(allowed.find(c), std::string::npos) << c;

    const std::string h = Useful::GenRandomHiragana(3);
    // A hiragana character takes three bytes in UTF-8, the first being 0xE3, so three characters
    // make nine.
    EXPECT_EQ(h.size(), 9u);
    EXPECT_EQ(static_cast<uint8_t>(h[0]), 0xE3);
    // The generator is shared and the fixture does not restore it, so the seed is undone here.
    pf::Random::Reset();
}

TEST_F(UsefulTest, LetterEncoding) {
    const std::string table = Useful::alphatable();
    ASSERT_EQ(table.size(), 32u);
    // Each letter stands for five bits, so all 32 must differ or decoding would be ambiguous.
    EXPECT_EQ(std::set<char>(table.begin(), table.end()).size(), 32u);
    for (char c : table) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(c)));

    // The length is bits / 5 + 1: 8 bits give 2 letters, and the 40 bits of "hello" give 9
    // although 8 would hold them.
    EXPECT_EQ(Useful::AlphabetEnc("A").size(), 2u);
    const std::string five = Useful::AlphabetEnc("hello");
    ASSERT_EQ(five.size(), 9u);
    EXPECT_EQ(five.back(), table[0]) << "40 bits end with an extra zero symbol";
    EXPECT_EQ(Useful::AlphabetDec(five), "hello");
    // Covers empty text, bytes above 127 and 512 set bits, which do not divide evenly by five. The
    // last check decodes eight symbols of 31 into 40 set bits, or five 0xFF bytes.
    for (const std::string& text :
         {std::string(""), std::string("x"), std::string("\xE3\x81\x82 mixed 123"), std::string(64, '\xff')})
        EXPECT_EQ(Useful::AlphabetDec(Useful::AlphabetEnc(text)), text);
    // Characters outside the table count as 31: all bits set.
    EXPECT_EQ(Useful::AlphabetDec("!!!!!!!!"), std::string(5, '\xff'));
}

}  // namespace
