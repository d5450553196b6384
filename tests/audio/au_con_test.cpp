// Sound definitions: clip choice without close repeats, volume and pitch rules, JSON reading.
#include "audio/au_con.h"
#include "platform/audio/audio_clip.h"
#include "platform/scene/random.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/storage/resources.h"

namespace {

// Checks how a sound definition turns its settings into what gets played, and how definitions are
// read from JSON. The rule tests seed the shared random generator and set fields on an AuCon built
// from tiny in-memory clips, then draw many times and check bounds rather than exact values. The
// JSON tests go through FromJson and AuConList, the latter over a temporary resource root that
// replaces the process-wide one while loading.
AuCon WithClips(int n) {
    AuCon c;
    for (int i = 0; i < n; ++i)
        c.m_Clips.push_back({pf::AudioClips::FromSamples("c", 48000, 1, {0.f, 0.f}), 1.f});
    return c;
}

TEST(AuCon, ClipChoiceAvoidsTheMostRecentQuarter) {
    pf::Random::SetSeed(11);
    struct Case {
        int clips;
        size_t remembered;
    };
    // The remembered count is a quarter of the clips rounded up, so 5 clips give 2 and 9 give 3. A
    // single clip remembers nothing, since otherwise no clip could be picked.
    const Case cases[] = {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}, {12, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clips);
        AuCon con = WithClips(c.clips);
        std::vector<int> picks;
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int idx = con.selectClip();
            ASSERT_GE(idx, 0);
            ASSERT_LT(idx, c.clips);
            // With 2 clips a repeat needs 21 draws of the same index in a row (one in a million).
            for (size_t k = 1; k <= c.remembered && k <= picks.size(); ++k)
                EXPECT_NE(idx, picks[picks.size() - k]) << "draw " << i;
            picks.push_back(idx);
            seen.insert(idx);
        }
        // After 2000 draws the history still holds just the remembered picks; it doesn't grow with
        // use.
        EXPECT_EQ(con.preIdxAry().size(), c.remembered);
        EXPECT_EQ(int(seen.size()), c.clips) << "every clip is used";
    }
}

TEST(AuCon, VolumeAndPitchRules) {
    pf::Random::SetSeed(5);
    AuCon c = WithClips(1);
    c.m_Volume = 2.f;
    c.m_Pitch = 0.5f;
    EXPECT_FLOAT_EQ(c.calVol(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(c.calPit(1.f), 0.5f);

    c.m_RandVol = 0.2f;
    c.m_RandPit = 0.1f;
    // Scale entries are semitones, and Init turns each into a factor of 2^(n/12): 7 gives 1.4983
    // and 12 gives 2. Set the scale before calling Init.
    c.m_PitchScale = {0, 7, 12};
    c.Init();
    ASSERT_EQ(c.pitchAry().size(), 3u);
    EXPECT_NEAR(c.pitchAry()[1], 1.4983f, 1e-4f);
    EXPECT_FLOAT_EQ(c.pitchAry()[2], 2.f);
    std::set<int> steps;
    for (int i = 0; i < 500; ++i) {
        const float v = c.calVol(1.f);
        EXPECT_GE(v, 2.f * 0.8f - 1e-5f);
        EXPECT_LE(v, 2.f * 1.2f + 1e-5f);
        // The pitch is 0.5 × (1 ± 0.1) × one of the scale's factors; which factor is never in doubt.
        const float p = c.calPit(1.f) / 0.5f;
        // The three bands are 0.9 to 1.1, about 1.35 to 1.65, and 1.8 to 2.2. They don't overlap,
        // so at most one k matches, and -1 means the pitch fits no factor.
        int step = -1;
        for (int k = 0; k < 3; ++k)
            if (std::fabs(p / c.pitchAry()[size_t(k)] - 1.f) <= 0.1f + 1e-5f) step = k;
        ASSERT_GE(step, 0) << p;
        steps.insert(step);
    }
    EXPECT_EQ(steps.size(), 3u);
    c.m_PitchScale.clear();
    c.Init();
    EXPECT_FALSE(c.usePitScale());
}

TEST(AuCon, JsonFallsBackQuietly) {
    struct Case {
        const char* json;
        bool ok;
        int priority;
        float volume;
        size_t scale;
    };
    // A field of the wrong type falls back to its default (priority 128, volume 1), while 9999 is
    // clamped to 256. Unusable scale entries and clips are dropped one by one without failing the
    // definition. Only a top level that isn't an object, or text that doesn't parse, gives no
    // result, and those rows' last three columns go unread.
    const Case cases[] = {
        {R"({"m_Priority": 40, "m_Volume": 0.5, "m_PitchScale": [0, 2, 4]})", true, 40, 0.5f, 3},
        {R"({"m_Priority": "high", "m_Volume": null, "m_PitchScale": [0, "x", 1.5, 7]})", true, 128, 1.f, 2},
        {R"({"m_Priority": 9999, "m_Clips": [{"m_Clip": "sounds/no_such"}, 5, {"m_Vol": 2}]})", true, 256,
         1.f, 0},
        {R"([1, 2])", false, 0, 0.f, 0},
        {R"({"m_Volume": 0.5)", false, 0, 0.f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto con = AuCon::FromJson("X", c.json);
        ASSERT_EQ(con.has_value(), c.ok);
        if (!con) continue;
        EXPECT_EQ(con->m_Priority, c.priority);
        EXPECT_EQ(con->m_Volume, c.volume);
        EXPECT_EQ(con->m_PitchScale.size(), c.scale);
        EXPECT_TRUE(con->m_Clips.empty());
    }
    EXPECT_FALSE(AuCon::Load("NoSuchDefinition"));
    EXPECT_FALSE(AuCon::Load("../../etc/passwd"));
}

// Broken or missing sound definitions and clips are left out with a line each, as content files
// are; what is sound still loads.
TEST(AuConList, BrokenDefinitionsAndClipsAreNamedOnStderr) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("slosh_sound_defs_" + std::to_string(::getpid()));
    fs::create_directories(root / "sounds/defs");
    // Gone is listed but gets no file below, which makes it the missing case.
    std::ofstream(root / "sounds/List.json") << R"({"m_AuList":["Good","Gone","Broken","NoClip"]})";
    std::ofstream(root / "sounds/defs/Good.json") << R"({"m_Volume":0.5})";
    std::ofstream(root / "sounds/defs/Broken.json") << "{not json";
    std::ofstream(root / "sounds/defs/NoClip.json") << R"({"m_Clips":[{"m_Clip":"sounds/clips/nowhere"}]})";
    std::ofstream(root / "sounds/NotAList.json") << R"({"list":[]})";
    pf::Resources::SetRoots({root.string()});

    ::testing::internal::CaptureStderr();
    const AuConList list = AuConList::Load("sounds/List");
    const AuConList none = AuConList::Load("sounds/NotAList");
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The roots are restored and the folder removed before the first check, because a failing
    // ASSERT returns at once and would leave later tests with the temporary root.
    pf::Resources::SetRoots(pf::Resources::DefaultRoots());
    fs::remove_all(root);

    ASSERT_EQ(list.m_AuList.size(), 2u);  // Good, and NoClip without its clip
    EXPECT_TRUE(none.m_AuList.empty());
    for (const char* says : {"definition Gone: missing", "definition Broken: not a JSON object",
                             "clip sounds/clips/nowhere (in NoClip): missing", "list sounds/NotAList"})
        EXPECT_NE(err.find(says), std::string::npos) << says << " in " << err;
    // One line per problem: Gone, Broken, NoClip's clip and the list without m_AuList. A
    // definition that loads cleanly prints nothing.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;
    EXPECT_EQ(err.find("Good"), std::string::npos) << err;
}

}  // namespace
