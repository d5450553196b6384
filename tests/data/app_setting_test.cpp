// Remote settings are held to sane ranges as they are read: whatever a document (a download, the
// backup of one, the built-in defaults) says, what the app uses and what goes back into the
// backup stays within them.
#include "data/app_setting.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

namespace {

// Each call merges one document into a new AppSetting, so no value of one case can leak into the
// next.
AppSetting read(const std::string& json) {
    AppSetting s;
    s.ReadJson(pf::Json::parse(json));
    return s;
}

TEST(AppSettingRanges, AbsurdValuesAreHeldToSaneRanges) {
    const std::string big = std::string(3000, 'x');
    const struct {
        const char* name;
        std::string json;
        // A predicate rather than an expected value, since the cases look at fields of different
        // types and often at several at once.
        std::function<bool(const AppSetting&)> holds;
    } cases[] = {
        {"quality pause 1e30", R"({"Loading":{"QualityCheckSkipTime":1e30}})",
         [](const AppSetting& s) { return s.Loading.QualityCheckSkipTime == 60.f; }},
        {"fade and work 1e30", R"({"Loading":{"FadeinDur":1e30,"WorkTime":1e30,"ProgBarSpd":1e30}})",
         [](const AppSetting& s) {
             // 1e30 still fits a float, so it arrives as a huge finite number, and each field
             // stops at its own upper limit: 10 for the two times, 1000 for ProgBarSpd.
             return s.Loading.FadeinDur == 10.f && s.Loading.WorkTime == 10.f &&
                    s.Loading.ProgBarSpd == 1000.f;
         }},
        {"far negative times", R"({"Loading":{"FadeinDur":-1e30,"WorkTime":-0.5}})",
         [](const AppSetting& s) { return s.Loading.FadeinDur == -1.f && s.Loading.WorkTime == -0.5f; }},
        {"review counts at the int32 ends",
         "{\"Review\":{\"LchCntVer\":" + std::to_string(INT_MAX) + ",\"TodayEvtCnt\":" +
             std::to_string(INT_MIN) + ",\"SpanDays\":" + std::to_string(INT_MAX) + "}}",
         [](const AppSetting& s) {
             // INT_MAX stops at a different limit in each field, while INT_MIN stops at -1 and not
             // at 0.
             return s.Review.LchCntVer == 1000 && s.Review.TodayEvtCnt == -1 && s.Review.SpanDays == 3650;
         }},
        {"advert timings and flags",
         R"({"Ads":{"LoadRetryCnt":2147483647,"IStitialSpan":1e30,"LoadRetryCoolTime":1e9,"IsShowAtMenuClose":7}})",
         [](const AppSetting& s) {
             // 1e30 and 1e9 both stop at 86400, and a flag of 7 becomes 1.
             return s.Ads.LoadRetryCnt == 100 && s.Ads.IStitialSpan == 86400.f &&
                    s.Ads.LoadRetryCoolTime == 86400.f && s.Ads.IsShowAtMenuClose == 1;
         }},
        {"a 9-digit version", R"({"Update":{"NewestVer":"123456789.0.0","IgnoreUpdateUnder":"1.0.0"}})",
         [](const AppSetting& s) {
             // Only the refused version reads as "0.0.1"; its neighbour in the same object is kept
             // as written.
             return s.Update.NewestVer == "0.0.1" && s.Update.IgnoreUpdateUnder == "1.0.0";
         }},
        {"a version that is no version", R"({"Update":{"NewestVer":"latest","IgnoreUpdateUnder":"1"}})",
         [](const AppSetting& s) {
             // A bare "1" without a dot is refused just like a word.
             return s.Update.NewestVer == "0.0.1" && s.Update.IgnoreUpdateUnder == "0.0.1";
         }},
        {"a link over 2 KiB", R"({"CmnURL":{"URLForErr":"https://)" + big + R"("}})",
         [](const AppSetting& s) { return s.CmnURL.URLForErr.empty(); }},
        {"an OS version of 1e30", R"({"URLs":[{"OSID":"ggla","OSVer":1e30}]})",
         [](const AppSetting& s) { return s.URLs.size() == 1 && s.URLs[0].OSVer == 1000.f; }},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.holds(read(c.json))) << c.name;
}

TEST(AppSettingRanges, ListsAreBounded) {
    std::string urls = R"({"URLs":[)", versions = R"({"Update":{"IgnoreUpdateList":[)";
    for (int i = 0; i < 10000; ++i) {
        urls += std::string(i ? "," : "") + R"({"OSID":"ggla","OSVer":0})";
        // The versions "1.0" to "1.9999" all differ, so only a limit on the count can shorten this
        // list. The URLs entries are all alike and still count one by one up to their limit.
        versions += std::string(i ? "," : "") + "\"1." + std::to_string(i) + "\"";
    }
    EXPECT_EQ(read(urls + "]}").URLs.size(), 64u);
    EXPECT_EQ(read(versions + "]}}").Update.IgnoreUpdateList.size(), 256u);
}

// The counterpart of the tests above: values inside the limits must come through untouched, or the
// clamping would change ordinary settings.
TEST(AppSettingRanges, RealSettingsPassUnchanged) {
    const AppSetting s =
        read(R"({"Update":{"NewestVer":"1.12.3","IgnoreUpdateUnder":"0.9.0","IgnoreUpdateList":["1.0.1"]},
        "Loading":{"FadeinDur":0.3,"WorkTime":1.2,"ProgBarSpd":4,"QualityCheckSkipTime":6},
        "Review":{"LchCntVer":3,"TodayEvtCnt":5,"SpanDays":30},
        "Ads":{"LoadRetryCnt":3,"IStitialSpan":240,"IsShowAtPtclReset":1,"IsShowAtMenuClose":0},
        "URLs":[{"OSID":"aios","OSVer":14.5,"Review":"https://r.example/","Update":"https://u.example/","Apps":"https://a.example/"}]})");
    EXPECT_EQ(s.Update.NewestVer, "1.12.3");
    EXPECT_EQ(s.Update.IgnoreUpdateUnder, "0.9.0");
    EXPECT_EQ(s.Update.IgnoreUpdateList, std::vector<std::string>{"1.0.1"});
    // 0.3 has no exact binary form, so the comparison is with the nearest float.
    EXPECT_EQ(s.Loading.FadeinDur, 0.3f);
    EXPECT_EQ(s.Loading.QualityCheckSkipTime, 6.f);
    EXPECT_EQ(s.Review.SpanDays, 30);
    EXPECT_EQ(s.Ads.IStitialSpan, 240.f);
    EXPECT_EQ(s.Ads.IsShowAtMenuClose, 0);
    // Fatal on a mismatch, because the next lines index the first entry.
    ASSERT_EQ(s.URLs.size(), 1u);
    EXPECT_EQ(s.URLs[0].OSVer, 14.5f);
    EXPECT_EQ(s.URLs[0].Apps, "https://a.example/");
}

}  // namespace
