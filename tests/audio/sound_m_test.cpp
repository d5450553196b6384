// The sound manager: volumes, plays through the pool and the groups, level-sound pause.
#include "audio/ring_log.h"
#include "sound_fixture.h"

#include <nlohmann/json.hpp>

#include <fstream>

#include <cmath>

namespace {

TEST(SoundMCurve, VolumeCurveInDecibels) {
    struct Case {
        float v, dB;
    };
    // Below 1 the expected values follow 30 * (v - 1) dB, so 0.5 gives -15, and above 1 the
    // gentler 10 * (v - 1), so 1.5 gives 5. Zero does not continue the line to -30 but drops to
    // -80, the value that negative and NaN input gets too.
    const Case cases[] = {{0.f, -80.f}, {0.001f, -29.97f}, {0.5f, -15.f}, {1.f, 0.f},
                          {1.5f, 5.f},  {2.f, 10.f},       {-1.f, -80.f}, {std::nanf(""), -80.f}};
    for (const Case& c : cases) EXPECT_NEAR(SoundM::VolumeCurveDb(c.v), c.dB, 1e-4f) << c.v;
}

// The preferences are set before Build, because the manager takes its volumes from them as it is
// built; 2 for the music then reaches the mixer as 10 * (2 - 1) = 10 dB.
TEST_F(SoundSceneTest, VolumesComeFromThePreferencesAndGoBackToThem) {
    prefs->Dat->VolSE = 0.5f;
    prefs->Dat->VolBG = 2.f;
    SoundM* sm = Build().sound;
    EXPECT_FLOAT_EQ(sm->VolSE(), 0.5f);
    EXPECT_NEAR(Param("VolSE"), -15.f, 1e-4f);
    EXPECT_NEAR(Param("VolBGM"), 10.f, 1e-4f);

    // The slider provider: id 0 effects, 1 music, shown always, default 1.
    ICellSliderCtrlValue* slider = sm;
    slider->SetSliderVal(1, 0.f);
    EXPECT_EQ(prefs->Dat->VolBG, 0.f);
    EXPECT_EQ(Param("VolBGM"), -80.f);
    slider->SetSliderVal(0, 1.f);
    EXPECT_EQ(prefs->Dat->VolSE, 1.f);
    EXPECT_EQ(slider->GetSliderVal(0), 1.f);
    EXPECT_EQ(slider->GetSliderVal(1), 0.f);
    EXPECT_TRUE(slider->SholdShowSlider(0) && slider->SholdShowSlider(1));
    EXPECT_EQ(slider->GetSliderDefault(0), 1.f);
    EXPECT_EQ(slider->GetSliderDefault(1), 1.f);
}

TEST_F(SoundSceneTest, DefinitionsAreFoundByNameWhileTheManagerIsEnabled) {
    EXPECT_EQ(SoundM::AuCon("SE_Rin"), nullptr) << "nothing before the manager is enabled";
    SoundM* sm = Build().sound;
    AuCon* rin = SoundM::AuCon("SE_Rin");
    ASSERT_NE(rin, nullptr);
    EXPECT_EQ(rin->m_Clips.size(), 4u) << "every ring clip was found and decoded";
    EXPECT_TRUE(rin->usePitScale()) << "Init ran";
    EXPECT_NE(SoundM::AuCon("SE_Tick"), nullptr);
    EXPECT_EQ(SoundM::AuCon("SE_Nothing"), nullptr);
    // The static lookup answers from the enabled manager, so disabling it has to turn a name that
    // was just found back into null, and enabling it has to restore the name without a new Build.
    sm->SetEnabled(false);
    EXPECT_EQ(SoundM::AuCon("SE_Rin"), nullptr);
    sm->SetEnabled(true);
    EXPECT_NE(SoundM::AuCon("SE_Rin"), nullptr);
}

TEST_F(SoundSceneTest, PlaySESetsTheSourceByType) {
    SoundM* sm = Build().sound;
    const pf::ClipPtr clip = SoundM::AuCon("SE_Tick")->m_Clips[0].m_Clip;
    struct Case {
        PlayTyp type;
        pf::Vec3 pos;
        float vol, pitch, delay;
        int group;
        bool ignorePause;
        float volume, pan, time;
    };
    // The volumes fit vol / (1 + 0.7 * (pitch - 1)): 0.72 at pitch 0.6 is 0.72 / 0.72 = 1, and 1
    // at pitch 2 is 1 / 1.7. Only x pans, 10 giving 0.49 and -10 giving -0.49, while a y of 5 or 7
    // changes nothing. A delay of -0.1 starts 0.1 s into the clip; a positive one leaves the
    // position at 0.
    const Case cases[] = {
        {PlayTyp::LV, {0, 0, 0}, 1.f, 1.f, 0.f, sm->m_MixGrpLV, false, 1.f, 0.f, 0.f},
        {PlayTyp::LV, {10, 0, 0}, 0.72f, 0.6f, 0.f, sm->m_MixGrpLV, false, 1.f, 0.49f, 0.f},
        {PlayTyp::UI, {-10, 5, 0}, 0.5f, 1.f, -0.1f, sm->m_MixGrpUI, true, 0.5f, -0.49f, 0.1f},
        {PlayTyp::BG, {0, 7, 0}, 1.f, 2.f, 0.3f, sm->m_MixGrpBGM, true, 1.f / 1.7f, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        sm->PlaySE(c.type, clip, 77, c.pos, c.vol, c.pitch, c.delay);
        const auto srcs = Sources();
        ASSERT_EQ(srcs.size(), 1u);
        const pf::AudioSource* s = srcs[0];
        EXPECT_EQ(s->outputAudioMixerGroup, c.group);
        EXPECT_EQ(s->ignoreListenerPause, c.ignorePause);
        EXPECT_EQ(s->priority, 77);
        EXPECT_NEAR(s->volume(), c.volume, 1e-5f);
        EXPECT_FLOAT_EQ(s->pitch(), c.pitch);
        EXPECT_NEAR(s->panStereo(), c.pan, 1e-5f);
        EXPECT_NEAR(s->time, c.time, 1e-6f);
        EXPECT_TRUE(s->isPlaying());
        // Twelve frames are 0.6 s, which also covers the 0.3 s delay of the BG row. The next case
        // needs the object back, as Sources must then find exactly one.
        Frame(12);  // the tick is short: the object goes back to the pool
        EXPECT_EQ(ActiveSoundObjects(), 0);
    }
    EXPECT_EQ(pool->GetPooledList(&SoundM::s_soundPrefab).size(), 1u) << "one object, reused";
}

TEST_F(SoundSceneTest, ZeroVolumeTakesNoObject) {
    SoundM* sm = Build().sound;
    const pf::ClipPtr clip = SoundM::AuCon("SE_Tick")->m_Clips[0].m_Clip;
    sm->SetVolSE(0.f);
    sm->PlaySE(PlayTyp::LV, clip, 128, {}, 1, 1, 0);
    sm->PlaySE(PlayTyp::UI, clip, 128, {}, 1, 1, 0);
    EXPECT_TRUE(pool->GetPooledList(&SoundM::s_soundPrefab).empty());
    sm->PlaySE(PlayTyp::BG, clip, 128, {}, 1, 1, 0);
    EXPECT_EQ(ActiveSoundObjects(), 1) << "the music volume decides for background sounds";
    sm->SetVolSE(1.f);
    sm->SetVolBG(0.f);
    sm->PlaySE(PlayTyp::BG, clip, 128, {}, 1, 1, 0);
    // The count stays at the first BG sound: no frame has run to end it, and the second was
    // refused although the effects volume is back at 1.
    EXPECT_EQ(ActiveSoundObjects(), 1);
}

TEST_F(SoundSceneTest, LevelSoundsFadeAndPauseWithTheTimeScale) {
    SoundM* sm = Build().sound;
    Frame();
    const pf::ClipPtr ring = SoundM::AuCon("SE_Rin")->m_Clips[0].m_Clip;
    // Both sounds share one clip, so what differs between them later comes from their type alone.
    sm->PlaySE(PlayTyp::LV, ring, 128, {}, 1, 1, 0);
    sm->PlaySE(PlayTyp::UI, ring, 128, {}, 1, 1, 0);
    TimeM::SetScaleMenu(0.f);
    Frame(3);  // 0.15 s: fading, not paused yet
    const float mid = Param("VolLV");
    EXPECT_LT(mid, 0.f);
    EXPECT_GT(mid, -40.f);
    EXPECT_FALSE(pf::AudioEngine::IsPaused());
    // Eight frames since the scale dropped make 0.4 s. The pause may come only once the fade has
    // reached -40 dB, or the level sounds would be cut off while still audible.
    Frame(5);  // past 0.35 s
    EXPECT_FLOAT_EQ(Param("VolLV"), -40.f);
    EXPECT_TRUE(pf::AudioEngine::IsPaused());
    Frame(150);  // 7.5 s: the interface ring has rung out, the paused level ring is kept
    EXPECT_EQ(ActiveSoundObjects(), 1);
    EXPECT_FALSE(Sources()[0]->ignoreListenerPause);

    TimeM::SetScaleMenu(1.f);
    // Read before the next frame: the listener pause ends inside SetScaleMenu, while the volume
    // gets a further 0.4 s to climb back.
    EXPECT_FALSE(pf::AudioEngine::IsPaused()) << "lifted at once";
    Frame(2);
    EXPECT_GT(Param("VolLV"), -40.f);
    Frame(6);
    EXPECT_FLOAT_EQ(Param("VolLV"), 0.f);

    // A half-way scale is no pause.
    TimeM::SetScaleMenu(0.5f);
    Frame(10);
    EXPECT_FLOAT_EQ(Param("VolLV"), 0.f);

    sm->ForceClear_LV();
    Frame();
    EXPECT_EQ(ActiveSoundObjects(), 0);
}

}  // namespace

namespace {

TEST_F(SoundSceneTest, FaintRingsAreSkippedAndEveryRingIsLogged) {
    RingLog::Reset();
    const std::string log = dir.path() + "/rings.jsonl";
    ASSERT_TRUE(RingLog::Open(log));
    SoundM* sm = Build().sound;
    const pf::ClipPtr clip = SoundM::AuCon("SE_Rin")->m_Clips[0].m_Clip;
    sm->PlaySE(PlayTyp::LV, clip, 128, pf::Vec3(0.f), 0.3f, 1.f, 0.f);
    // -66 dB before the clip's peak: nobody would hear it, so it takes no voice.
    sm->PlaySE(PlayTyp::LV, clip, 128, pf::Vec3(0.f), 0.0005f, 1.f, 0.f);
    // Loud enough alone, but the effects volume turned down brings it under the line.
    sm->SetVolSE(0.01f);
    // A volume of 0.01 is -40 dB and the effects volume of 0.01 adds 30 * (0.01 - 1) = -29.7 dB,
    // so the sum of -69.7 dB falls below the -60 dB that skipped rings are checked against.
    sm->PlaySE(PlayTyp::LV, clip, 128, pf::Vec3(0.f), 0.01f, 1.f, 0.f);
    EXPECT_EQ(ActiveSoundObjects(), 1);
    sm->PlaySE(PlayTyp::UI, clip, 128, pf::Vec3(0.f), 0.0005f, 1.f, 0.f);
    EXPECT_EQ(ActiveSoundObjects(), 2) << "interface sounds are not rings";
    for (int i = 0; i < 400 && ActiveSoundObjects() > 0; ++i) {
        Frame(1);
        RingLog::Poll();
    }
    RingLog::Close();
    const RingCounts n = RingLog::Counts();
    EXPECT_EQ(n.started, 1);
    EXPECT_EQ(n.skipped, 2);
    std::ifstream in(log);
    std::vector<nlohmann::json> lines;
    // Parsing without exceptions turns a damaged line into a discarded value, which the is_object
    // check then reports.
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l, nullptr, false));
    // One started and two skipped rings; the interface sound leaves no line.
    ASSERT_EQ(lines.size(), 3u);
    int skipped = 0, ended = 0;
    for (const auto& j : lines) {
        ASSERT_TRUE(j.is_object());
        EXPECT_EQ(j.value("clip", ""), clip->name);
        skipped += j.value("end", "") == "skipped";
        if (j.value("end", "") == "ended") {
            ++ended;
            // Its volume, the clip's peak and the output's make-up gain.
            EXPECT_NEAR(j.value("level_db", 0.f), 20.f * std::log10(0.3f * clip->peak) + SoundMixer::OUT_DB,
                        0.2f);
            // The fallbacks 0 and 1e9 make the comparison fail if either time is missing from the
            // line.
            EXPECT_GT(j.value("end_t", 0.0), j.value("t", 1e9));
        } else {
            EXPECT_LT(j.value("level_db", 0.f), -60.f);
        }
    }
    EXPECT_EQ(skipped, 2);
    EXPECT_EQ(ended, 1);
}

}  // namespace
