/*
 * Checks the JSON helpers in both directions: text into an optional value, a value back into text,
 * and single fields into typed variables. Failure shows as an empty optional or a false return, so
 * the tests expect no exceptions. The last test chains the helpers and expects the same float
 * back.
 */
#include "platform/storage/json.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(JsonTest, InvalidTextParsesToNothing) {
    for (const char* text : {"", "{", "{\"a\":}", "[1,2", "{} extra", "nul", "{'a':1}", "\xff"}) {
        EXPECT_FALSE(pf::ParseJson(text).has_value()) << text;
    }
    EXPECT_TRUE(pf::ParseJson("[1]").has_value());
    // An array and null are valid JSON, yet the object variant refuses them because the top level
    // must be an object.
    EXPECT_FALSE(pf::ParseJsonObject("[1]").has_value());
    EXPECT_FALSE(pf::ParseJsonObject("null").has_value());
    EXPECT_TRUE(pf::ParseJsonObject("{\"a\":1}").has_value());
}

TEST(JsonTest, DeepNestingDoesNotCrash) {
    // A parser that recursed once per bracket could exhaust the stack here, and so could
    // destroying the parsed value.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_TRUE(pf::ParseJson(deep).has_value());
}

TEST(JsonTest, DumpIsCompactAndSurvivesInvalidUtf8) {
    pf::OrderedJson j;
    j["z"] = 1;
    j["a"] = "x\xff";
    j["f"] = pf::FloatForJson(0.1f);
    // Keys keep insertion order, so z precedes a. The stray byte FF becomes the three bytes of
    // U+FFFD, and 0.1f prints as 0.1 rather than as its widened double 0.10000000149011612.
    EXPECT_EQ(pf::DumpJson(j), "{\"z\":1,\"a\":\"x\xEF\xBF\xBD\",\"f\":0.1}");
}

// What each typed field accepts; everything else leaves the field as it was.
TEST(JsonTest, ReadFieldAcceptsOnlyFittingTypes) {
    // For instance, 3000000000 exceeds the int32_t maximum of 2147483647 but is accepted as a
    // float, 7.0 counts as an integer while 7.5 does not, and 1e300 is beyond float.
    const auto obj = *pf::ParseJson(R"({"b":true,"i":42,"neg":-3,"whole":7.0,"frac":7.5,"big":3000000000,
        "s":"text","n":null,"arr":[1],"f":0.25,"huge":1e300,"sb":"true","bi":1})");
    struct Case {
        const char* key;
        bool asBool;
        bool asInt;
        bool asFloat;
        bool asString;
    } cases[] = {
        {"b", true, false, false, false},        {"i", false, true, true, false},
        {"neg", false, true, true, false},       {"whole", false, true, true, false},
        {"frac", false, false, true, false},     {"big", false, false, true, false},
        {"s", false, false, false, true},        {"n", false, false, false, false},
        {"arr", false, false, false, false},     {"huge", false, false, false, false},
        {"sb", false, false, false, true},       {"bi", false, true, true, false},
        {"missing", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        bool b = false;
        // No field holds -99, so finding it afterwards shows that a refused read wrote nothing.
        int32_t i = -99;
        float f = -99;
        std::string s = "keep";
        EXPECT_EQ(pf::ReadField(obj, c.key, b), c.asBool);
        EXPECT_EQ(pf::ReadField(obj, c.key, i), c.asInt);
        EXPECT_EQ(pf::ReadField(obj, c.key, f), c.asFloat);
        EXPECT_EQ(pf::ReadField(obj, c.key, s), c.asString);
        if (!c.asInt) {
            EXPECT_EQ(i, -99);
        }
        if (!c.asFloat) {
            EXPECT_EQ(f, -99);
        }
        if (!c.asString) {
            EXPECT_EQ(s, "keep");
        }
    }
    int64_t big = 0;
    EXPECT_TRUE(pf::ReadField(obj, "big", big));
    EXPECT_EQ(big, 3000000000LL);
    int32_t whole = 0;
    pf::ReadField(obj, "whole", whole);
    EXPECT_EQ(whole, 7);
    EXPECT_FALSE(pf::ReadField(pf::Json::array(), "i", whole)) << "not an object";
}

TEST(JsonTest, FloatsReadBackExactly) {
    for (float v :
         {0.1f, 1.0f / 3.0f, 123456.789f, -0.0f, std::numeric_limits<float>::min(), 3.4028235e38f}) {
        pf::Json j;
        j["v"] = pf::FloatForJson(v);
        const auto back = pf::ParseJson(pf::DumpJson(j));
        ASSERT_TRUE(back);
        float f = 0;
        ASSERT_TRUE(pf::ReadField(*back, "v", f));
        EXPECT_EQ(f, v);
    }
}

}  // namespace
