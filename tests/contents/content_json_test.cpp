/*
 * Feeds look files and pack lists, mostly JSON written inline, to the content loader and checks
 * that bad input costs the field, entry or file at fault and not the rest. The first tests give
 * text straight to ContSettingFromText and compare defaults and clamped values. The list tests
 * pass a loader callback that serves a map from resource name to text and returns nullopt for an
 * absent name; two of them capture stderr to count the lines printed. The tests of the built-in
 * list go through pf::Resources instead, one on a planted folder in a child process and one on the
 * shipped files.
 */
#include "contents/content_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/storage/resources.h"
#include "support/bounded_run.h"

namespace {

TEST(ContentJson, MissingAndMistypedFieldsKeepDefaults) {
    const auto cs = ContSettingFromText(R"({
        "_guid": 12, "m_UseMatCnt": "three", "m_BGColor": [0.1, 0.2], "m_GenType": 9,
        "m_PtclShape": "Star", "m_BlendAdd": 1, "m_GlarePw": 0.5, "m_VignetteColor": {"r": 1},
        "m_MatList": [{"m_SizeMin": "big", "m_GenRate": 2.5, "m_ReflectionTint": [0.5, 0.5, 0.5]}, 7]})");
    ASSERT_TRUE(cs.has_value());
    const ContSetting def;
    EXPECT_EQ(cs->ID(), "");
    EXPECT_EQ(cs->m_UseMatCnt, 1);
    EXPECT_EQ(cs->m_BGColor, def.m_BGColor);              // two components: not a colour
    EXPECT_EQ(cs->m_GenType, ContSetting::GenType::Div);  // out of range
    EXPECT_EQ(cs->m_PtclShape, ContSetting::PtclShape::Star);
    EXPECT_FALSE(cs->m_BlendAdd);  // a number is not a bool
    EXPECT_FLOAT_EQ(cs->m_GlarePw, 0.5f);
    // Parts missing from the object form come out as 0 and a missing alpha as 1, so a lone r of 1
    // is opaque red.
    EXPECT_EQ(cs->m_VignetteColor, pf::Rgba(1, 0, 0, 1));
    ASSERT_EQ(cs->m_MatList.size(), 2u);  // a non-object entry is a default material
    EXPECT_FLOAT_EQ(cs->m_MatList[0].m_SizeMin, 0.0525f);
    EXPECT_EQ(cs->m_MatList[0].m_GenRate, 1);  // 2.5 is not an integer
    EXPECT_EQ(cs->m_MatList[0].m_ReflectionTint, pf::Rgba(0.5f, 0.5f, 0.5f, 1.f));
    // Valid JSON whose top level is not an object gives no record at all, unlike a bad field,
    // which costs only itself.
    EXPECT_FALSE(ContSettingFromText("[1,2]").has_value());
}

TEST(ContentJson, MoreThanSevenMaterialsKeepTheFirstSeven) {
    std::string mats;
    // The rates run from 1 to 9, so the rate of the last material left tells which ones were kept:
    // 7 in slot 6 means the front of the list.
    for (int i = 0; i < 9; ++i)
        mats += (i ? "," : "") + std::string(R"({"m_GenRate":)") + std::to_string(i + 1) + "}";
    auto cs = ContSettingFromText(R"({"m_UseMatCnt": 9, "m_MatList": [)" + mats + "]}");
    ASSERT_TRUE(cs.has_value());
    ASSERT_EQ(cs->m_MatList.size(), 7u);
    EXPECT_EQ(cs->m_MatList[6].m_GenRate, 7);
    EXPECT_EQ(cs->MatCnt(), 7);
    cs->Preparation(nullptr, nullptr);  // fills exactly the seven slots
    EXPECT_EQ(cs->TexShiftAry[6], pf::Vec4(0, 0, 1, 0));
    // A record built in code with too many materials must not overrun the arrays either.
    ContSetting big;
    // These fields bypass the parser and its limits, so MatCnt has to hold 12 to 7 by itself.
    big.m_UseMatCnt = 12;
    big.m_MatList.resize(12);
    EXPECT_EQ(big.MatCnt(), 7);
    // No expectation follows: the check is that the call returns without writing past the seven
    // slots, which a memory checker would show.
    big.Preparation(nullptr, nullptr);
}

// Authored numbers far outside any look are held to what can be drawn: a size of 3e38 once made
// every frame take seconds.
TEST(ContentJson, AuthoredNumbersAreHeldToDrawableRanges) {
    // 3e38 still fits a float, whose largest value is about 3.4e38, so these inputs reach the
    // limits as finite numbers and not as infinities.
    const auto cs = ContSettingFromText(R"({
        "m_BGColor": [-5, 1e30, 0.5, 7], "m_UseMatCnt": 2147483647, "m_SizeMinCoef": 3e38,
        "m_SizeMaxCoef": -1, "m_Density": 1e20, "m_GenRate": -3, "m_RotSpeed": -3e38, "m_ZShift": 1e9,
        "m_MotionBlur": 1e9, "m_GlarePw": 1e9, "m_GlareSz": 1e9, "m_NormalBlur": -1, "m_BloomThreshold": 1e9,
        "m_BloomIntensity": 1e9, "m_BloomScatter": 2, "m_Vignette": -2, "m_VignetteColor": [1e9, 1e9, 1e9, 1e9],
        "m_Exposure": 1e9, "m_Contrast": -1e9, "m_HueShift": 1e9, "m_Saturation": 1e9,
        "m_MatList": [{"m_TexShiftAndScale": [1e30, -1e30, 0.5], "m_ReflectionPw": 1e30,
                       "m_ReflectionAdd": [1e30, -1, 0, -1], "m_ReflectionTint": {"r": 1e30},
                       "m_SizeMin": 3e38, "m_SizeMax": 3e38, "m_SizePow": -1, "m_SizeGlareCoef": 1e9,
                       "m_DensityColor": [2, 2, 2, 2], "m_DensityColorPw": 1e9, "m_GenRate": 2147483647}]})");
    ASSERT_TRUE(cs.has_value());
    // Colour parts are held to 0 to 64, leaving room for values brighter than 1, but alpha to 0 to
    // 1, so 7 becomes 1.
    EXPECT_EQ(cs->m_BGColor, pf::Rgba(0, 64, 0.5f, 1));
    EXPECT_EQ(cs->m_UseMatCnt, CONT_MAX_MAT_CNT);
    // Pairs a parsed value with the end of its range that the input overshoots. The lower ends
    // differ: RotSpeed and Contrast go down to -100, while SizeMaxCoef given -1 stops at 0.
    const std::pair<float, float> looks[] = {
        {cs->m_SizeMinCoef, 16}, {cs->m_SizeMaxCoef, 0},     {cs->m_Density, 16},
        {cs->m_GenRate, 0},      {cs->m_RotSpeed, -100},     {cs->m_ZShift, 16},
        {cs->m_MotionBlur, 16},  {cs->m_GlarePw, 16},        {cs->m_GlareSz, 64},
        {cs->m_NormalBlur, 0},   {cs->m_BloomThreshold, 64}, {cs->m_BloomIntensity, 100},
        {cs->m_BloomScatter, 1}, {cs->m_Vignette, 0},        {cs->m_Exposure, 16},
        {cs->m_Contrast, -100},  {cs->m_HueShift, 180},      {cs->m_Saturation, 100},
    };
    for (size_t i = 0; i < std::size(looks); ++i)
        EXPECT_EQ(looks[i].first, looks[i].second) << "look value " << i;
    EXPECT_EQ(cs->m_VignetteColor, pf::Rgba(64, 64, 64, 1));
    ASSERT_EQ(cs->m_MatList.size(), 1u);
    const ContSetting::PtclMat& m = cs->m_MatList[0];
    EXPECT_EQ(m.m_TexShiftAndScale, pf::Vec3(100, -100, 0.5f));
    EXPECT_EQ(m.m_ReflectionPw, 256.f);
    EXPECT_EQ(m.m_ReflectionAdd, pf::Rgba(64, 0, 0, 0));
    EXPECT_EQ(m.m_ReflectionTint, pf::Rgba(64, 0, 0, 1));
    EXPECT_EQ(m.m_SizeMin, 2.f);
    EXPECT_EQ(m.m_SizeMax, 2.f);
    EXPECT_EQ(m.m_SizePow, 0.f);
    EXPECT_EQ(m.m_SizeGlareCoef, 16.f);
    EXPECT_EQ(m.m_DensityColor, pf::Rgba(2, 2, 2, 1));
    EXPECT_EQ(m.m_DensityColorPw, 256.f);
    EXPECT_EQ(m.m_GenRate, 1000);
}

// A broken file still falls back quietly, but says which file and why, once.
TEST(ContentPackList, BrokenFilesAreNamedOnStderr) {
    const std::map<std::string, std::string> files = {
        {"c/List", R"({"PackList":[{"PackID":"A","ContentList":["Gone","Bad","Good"]}]})"},
        {"c/Bad", "{not json"},
        {"c/Good", "{}"},
    };
    // The map lookup takes the place of reading files; the key needs a std::string because the
    // map's default ordering cannot search by string_view.
    const auto loader = [&](std::string_view n) -> std::optional<std::string> {
        const auto it = files.find(std::string(n));
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    ::testing::internal::CaptureStderr();
    const auto list = LoadContentPackList("c/List", loader);
    const auto none = LoadContentPackList("c/Missing", loader);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Content names are looked up beside the list, so "Gone" is asked for as c/Gone. Good survives
    // although it is an empty object, since missing fields keep their defaults.
    EXPECT_EQ(list->GetAllContSettings().size(), 1u);
    EXPECT_NE(err.find("c/Gone: missing"), std::string::npos) << err;
    EXPECT_NE(err.find("c/Bad: not a JSON object"), std::string::npos) << err;
    EXPECT_NE(err.find("c/Missing: missing"), std::string::npos) << err;
    EXPECT_EQ(err.find("c/Good"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
}

// Local asset files have size limits: a look over 256 KiB (a million materials) and packs past
// 256 are left out with a line, the rest of the list still loads.
TEST(ContentPackList, OversizedFilesAndListsAreLeftOut) {
    // 16000 packs at about 3 bytes take some 48 kB, well under 256 KiB, so the pack limit is met
    // and not the file size limit; 16000 - 256 = 15744 are reported.
    std::string many = R"({"PackList":[)";
    for (int i = 0; i < 16000; ++i)
        many += i ? std::string(",{}") : std::string(R"({"PackID":"P","ContentList":["Good"]})");
    many += "]}";
    // 100000 empty materials and their commas make about 300 kB, just past the limit of 262144
    // bytes.
    std::string huge = R"({"m_MatList":[)";
    for (int i = 0; i < 100000; ++i) huge += std::string(i ? "," : "") + "{}";
    huge += "]}";
    const std::map<std::string, std::string> files = {
        {"c/List", R"({"PackList":[{"PackID":"A","ContentList":["Huge","Good"]}]})"},
        {"c/Many", many},
        {"c/Huge", huge},
        {"c/Good", "{}"},
    };
    const auto loader = [&](std::string_view n) -> std::optional<std::string> {
        const auto it = files.find(std::string(n));
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    ::testing::internal::CaptureStderr();
    const auto list = LoadContentPackList("c/List", loader);
    const auto packs = LoadContentPackList("c/Many", loader);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(list->GetAllContSettings().size(), 1u);
    EXPECT_NE(err.find("c/Huge: over 256 KiB"), std::string::npos) << err;
    EXPECT_EQ(packs->PackList.size(), CONTENT_MAX_PACKS);
    EXPECT_NE(err.find("c/Many: 15744 packs or contents"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

// The built-in list reads its files with the limit: a planted look of a million materials is
// left out without being read whole, in a child held to a small memory budget.
TEST(ContentPackList, TheBuiltInListDoesNotReadAHugeLook) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("slosh_huge_look_" + std::to_string(::getpid()));
    fs::create_directories(root / "contents");
    std::ofstream(root / "contents/ContentPackList.json")
        << R"({"PackList":[{"PackID":"A","ContentList":["Huge"]}]})";
    {
        // The block closes the stream, so the whole file is written before the child opens it. A
        // million entries of 18 characters make about 18 MB, nearly 70 times the limit.
        std::ofstream huge(root / "contents/Huge.json");
        huge << R"({"m_MatList":[)";
        for (int i = 0; i < 1000000; ++i) huge << (i ? "," : "") << R"({"m_SizeMin":0.1})";
        huge << "]}";
    }
    const BoundedResult r = RunBounded(
        [&] {
            // Set inside the child, so this process keeps its own resource roots for the shipped
            // contents test below.
            pf::Resources::SetRoots({root.string()});
            return LoadBuiltinContentPackList()->GetAllContSettings().empty() ? 0 : 1;
        },
        {.seconds = 20, .memoryMiB = 128});
    fs::remove_all(root);
    EXPECT_TRUE(r.exited()) << "signal " << r.signal;
    EXPECT_EQ(r.code, 0);
}

TEST(ContentPackList, LoadsPacksInOrderAndSkipsBrokenEntries) {
    // The list mixes object and plain string entries with three kinds of broken ones: a missing
    // file, a file that does not parse and a number. "junk" is the broken entry at pack level.
    const std::map<std::string, std::string> files = {
        {"c/List", R"({"PackList":[
            {"PackID":"A","ContentList":[{"Content":"One"},"Two",{"Content":"Missing"},{"Content":"Bad"},5]},
            {"PackID":"B","Memo":"m","ContentList":[{"Content":"Three"}]},
            "junk"]})"},
        {"c/One", R"({"_guid":"id-1"})"},
        {"c/Two", R"({})"},
        {"c/Three", R"({"_guid":"id-3"})"},
        {"c/Bad", "{not json"},
    };
    auto list = LoadContentPackList("c/List", [&](std::string_view n) -> std::optional<std::string> {
        const auto it = files.find(std::string(n));
        if (it == files.end()) return std::nullopt;
        return it->second;
    });
    ASSERT_EQ(list->PackList.size(), 2u);
    EXPECT_EQ(list->GetAllPackID(), (std::vector<std::string>{"A", "B"}));
    const auto all = list->GetAllContSettings();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->ID(), "id-1");
    EXPECT_EQ(all[1]->ID(), "Two");  // no id: its resource name
    EXPECT_EQ(all[2]->ID(), "id-3");
    // The pack is found from a pointer that the same list handed out; a setting from elsewhere
    // gives null.
    EXPECT_EQ(list->GetPackContains(all[2]), &list->PackList[1]);
    EXPECT_EQ(list->PackList[1].LocalizeID(), "Shop.Item.B");
    const ContSetting stranger;
    EXPECT_EQ(list->GetPackContains(&stranger), nullptr);

    // Even without a list file the loader returns a usable empty list, so callers need no null
    // check for that case.
    auto none = LoadContentPackList("c/Nothing", [](std::string_view) { return std::nullopt; });
    EXPECT_TRUE(none->GetAllContSettings().empty());
}

TEST(ContentPackList, ShippedContentsAreVariedAndValid) {
    auto list = LoadBuiltinContentPackList();
    const auto all = list->GetAllContSettings();
    EXPECT_GE(list->PackList.size(), 3u);
    ASSERT_GE(all.size(), 9u);
    std::set<std::string> ids;
    std::set<int> gen, shapes, matCnts;
    bool additive = false, normal = false, glare = false, noGlare = false, weighted = false;
    for (const ContSetting* c : all) {
        EXPECT_TRUE(ids.insert(c->ID()).second) << "duplicate id " << c->ID();
        // Fails if m_UseMatCnt is lower than the list is long, which would leave materials listed
        // but unused.
        EXPECT_EQ(c->MatCnt(), int(c->m_MatList.size())) << c->ID() << ": every listed material is used";
        EXPECT_GE(c->MatCnt(), 1);
        gen.insert(int(c->m_GenType));
        shapes.insert(int(c->m_PtclShape));
        matCnts.insert(c->MatCnt());
        (c->m_BlendAdd ? additive : normal) = true;
        (c->m_UseGlare ? glare : noGlare) = true;
        for (const auto& m : c->m_MatList) weighted |= m.m_GenRate > 1;
        EXPECT_NE(list->GetPackContains(c), nullptr);
    }
    // These are exact counts: three generation types and two shapes must be in use, so shipping a
    // further kind means raising the number here, while the pack and content counts above are
    // minimums.
    EXPECT_EQ(gen.size(), 3u);
    EXPECT_EQ(shapes.size(), 2u);
    EXPECT_TRUE(matCnts.count(1) && matCnts.count(7));
    EXPECT_TRUE(additive && normal && glare && noGlare && weighted);
}

}  // namespace
