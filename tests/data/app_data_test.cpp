/*
 * Checks how the settings record is written to JSON and read back, down to the exact text. Writing
 * stamps the given time and version into the record before it is stored; reading starts from the
 * defaults and takes over the values that fit their fields. FromJson gives an optional: a damaged
 * field costs that field alone, while text that is no JSON object gives no record. The version
 * passed to it also decides whether the per-version counter is kept.
 */
#include "data/app_data.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

// A fixed moment with single-digit month, day and time parts, so that missing zero padding shows
// in the stored text.
const DateTime kNow = sys_days{2024y / March / 5} + 7h + 8min + 9s;

TEST(AppDataTest, NewRecordHoldsTheDefaults) {
    const AppData d;
    EXPECT_TRUE(d.Haptic);
    EXPECT_EQ(d.VolSE, 1);
    EXPECT_EQ(d.VolBG, 1);
    EXPECT_EQ(d.Tilt, 1);
    EXPECT_EQ(d.AutoTapFrequency, 0);
    EXPECT_EQ(d.DrawQMode, 0);
    EXPECT_EQ(d.LchCnt, 0);
    for (const std::string* s : {&d.Ver, &d.SkipUpdateVer, &d.LastContID, &d.Lang, &d.ReviewVer})
        EXPECT_EQ(*s, "");
    EXPECT_EQ(d.Date, QuibExtensions::MinDate());
    // The dates exist twice, as a time value and as the text that is stored; a new record must
    // have both at the minimum date.
    EXPECT_EQ(d.dt, "0001-01-01T00:00:00");
    EXPECT_EQ(d.reviewDt, QuibExtensions::ToStrH(QuibExtensions::MinDate()));
}

// The exact stored form: declaration order, compact, dates as texts, the version stamped.
TEST(AppDataTest, JsonKeepsDeclarationOrderAndStampsDateAndVersion) {
    AppData d;
    d.LchCnt = 3;
    // The value 0.1 has no exact float form, so the expected text below also fixes that it is
    // stored as 0.1 without further digits.
    d.VolSE = 0.1f;
    d.DrawQMode = 2;
    d.ReviewDate = sys_days{2023y / December / 31} + 23h + 59min + 58s;
    EXPECT_EQ(d.ToJson(kNow, "1.3.0"),
              R"({"dt":"2024-03-05T07:08:09","Ver":"1.3.0","LchCnt":3,"LchCntV":0,"SkipUpdateVer":"",)"
              R"("LastContID":"","DebugShowMenuBtn":false,"DebugShowFPS":false,"DebugHideScBtns":false,)"
              R"("DebugDisableSafeArea":false,"DebugDisableTestAds":false,"Lang":"","NeverSleep":false,)"
              R"("HideBtns":false,"Haptic":true,"VolSE":0.1,"VolBG":1.0,"Tilt":1.0,"AutoTapFrequency":0.0,)"
              R"("DrawQMode":2,"DrawQAuto":0,"ReviewVer":"","reviewDt":"2023-12-31T23:59:58"})");
    // ToJson changes the record itself and not just the text it returns.
    EXPECT_EQ(d.Date, kNow);
    EXPECT_EQ(d.Ver, "1.3.0");
}

TEST(AppDataTest, RoundTripKeepsEveryField) {
    AppData d;
    d.LchCnt = 9;
    d.LchCntV = 4;
    d.SkipUpdateVer = "2.0.0";
    // The quotes in the value must be escaped on writing and restored on reading.
    d.LastContID = "Cont\"07\"";
    d.DebugShowFPS = true;
    d.Lang = "Japanese";
    d.Haptic = false;
    d.VolBG = 0.35f;
    d.Tilt = 1.75f;
    d.AutoTapFrequency = 0.5f;
    d.DrawQMode = 3;
    d.DrawQAuto = 1;
    d.ReviewVer = "1.2.9";
    // A day apart from the stamped time, so that swapping the two dates would be noticed.
    d.ReviewDate = kNow - 24h;
    const std::string json = d.ToJson(kNow, "1.3.0");
    auto back = AppData::FromJson(json, "1.3.0");
    ASSERT_TRUE(back);
    // Comparing the second text with the first covers the fields not checked singly; it needs the
    // same time and version, since both are stamped into the text.
    EXPECT_EQ(back->ToJson(kNow, "1.3.0"), json);
    EXPECT_EQ(back->Date, kNow);
    EXPECT_EQ(back->ReviewDate, kNow - 24h);
    // The counter survives because the version stored in the text equals the one passed to
    // FromJson.
    EXPECT_EQ(back->LchCntV, 4);
}

// Reading is tolerant: each case names the JSON and what must come of it.
TEST(AppDataTest, ReadingToleratesForeignJson) {
    const struct {
        const char* name;
        const char* json;
        void (*check)(const AppData&);
    } cases[] = {
        {"empty object: all defaults", "{}",
         [](const AppData& d) {
             EXPECT_EQ(d.Tilt, 1);
             EXPECT_TRUE(d.Haptic);
             EXPECT_EQ(d.LchCnt, 0);
         }},
        {"older version without Tilt", R"({"Ver":"1.3.0","LchCnt":5,"VolSE":0.5})",
         [](const AppData& d) {
             EXPECT_EQ(d.Tilt, 1);
             EXPECT_EQ(d.LchCnt, 5);
             EXPECT_EQ(d.VolSE, 0.5f);
         }},
        {"unknown keys are ignored", R"({"Unknown":123,"Nested":{"LchCnt":9},"LchCnt":2})",
         [](const AppData& d) { EXPECT_EQ(d.LchCnt, 2); }},
        {"any key order", R"({"reviewDt":"2020-01-02T03:04:05","Lang":"French","dt":"2021-06-07T08:09:10"})",
         [](const AppData& d) {
             EXPECT_EQ(d.Lang, "French");
             EXPECT_EQ(d.ReviewDate, sys_days{2020y / January / 2} + 3h + 4min + 5s);
             EXPECT_EQ(d.Date, sys_days{2021y / June / 7} + 8h + 9min + 10s);
         }},
        {"wrong types keep defaults",
         R"({"LchCnt":"7","Haptic":0,"VolSE":"loud","Lang":5,"DrawQMode":1.5,"Tilt":null,"NeverSleep":"true"})",
         [](const AppData& d) {
             // Nothing is converted between types: the text "7" is not 7, the number 0 is not
             // false, and 1.5 is not cut to 1.
             EXPECT_EQ(d.LchCnt, 0);
             EXPECT_TRUE(d.Haptic);
             EXPECT_EQ(d.VolSE, 1);
             EXPECT_EQ(d.Lang, "");
             EXPECT_EQ(d.DrawQMode, 0);
             EXPECT_EQ(d.Tilt, 1);
             EXPECT_FALSE(d.NeverSleep);
         }},
        {"out-of-range numbers keep defaults", R"({"LchCnt":99999999999,"VolBG":1e300})",
         [](const AppData& d) {
             // 99999999999 does not fit a 32-bit int and 1e300 does not fit a float; neither may
             // wrap, clamp or become infinite.
             EXPECT_EQ(d.LchCnt, 0);
             EXPECT_EQ(d.VolBG, 1);
         }},
        {"a whole number written as float is still an int", R"({"DrawQAuto":2.0})",
         [](const AppData& d) { EXPECT_EQ(d.DrawQAuto, 2); }},
        {"dates that do not parse become the minimum date",
         R"({"dt":"yesterday","reviewDt":"2024-02-30T00:00:00"})",
         [](const AppData& d) {
             EXPECT_EQ(d.Date, QuibExtensions::MinDate());
             // The text has the right shape, but February 2024 ends on the 29th, so the calendar
             // day must be checked too.
             EXPECT_EQ(d.ReviewDate, QuibExtensions::MinDate());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = AppData::FromJson(c.json, "1.3.0");
        // Stops the test before an empty optional is dereferenced.
        ASSERT_TRUE(d);
        c.check(*d);
    }
}

TEST(AppDataTest, TextsThatAreNoRecordGiveNothing) {
    // Arrays, null, numbers and strings are valid JSON but no object, so they are refused like
    // broken text.
    for (const char* json : {"", "not json", "[1,2]", "null", "42", "\"text\"", "{\"LchCnt\":"})
        EXPECT_FALSE(AppData::FromJson(json, "1.0").has_value()) << json;
}

TEST(AppDataTest, AnotherVersionRestartsTheVersionCounter) {
    const char* json = R"({"Ver":"1.2.0","LchCnt":20,"LchCntV":7})";
    // The stored 1.2.0 differs from 1.3.0, so the 7 becomes 0, while the overall count of 20
    // further down is kept.
    EXPECT_EQ(AppData::FromJson(json, "1.3.0")->LchCntV, 0);
    EXPECT_EQ(AppData::FromJson(json, "1.2.0")->LchCntV, 7);
    EXPECT_EQ(AppData::FromJson(json, "1.3.0")->LchCnt, 20);
}

}  // namespace
