// The music: fade in when enabled, out when disabled, and what a zero music volume changes.
#include "audio/music_bgm.h"
#include "sound_fixture.h"

#include <algorithm>
#include <cmath>

namespace {

pf::AudioSource* Src(MusicBGM* m) {
    return m->gameObject()->GetComponent<pf::AudioSource>();
}

TEST_F(SoundSceneTest, MusicFadesInAndOut) {
    MusicBGM* m = Build(true).music;
    pf::AudioSource* src = Src(m);
    ASSERT_TRUE(src->clip) << "the synthesised loop is found";
    EXPECT_GE(src->clip->length(), 60.0);
    // Seamless: no fade to silence at the loop point, and the step from the last frame back to the
    // first is an ordinary step of the waveform, not a jump.
    const std::vector<float>& x = src->clip->samples;
    const size_t n = x.size(), half = 48000;  // 0.5 s of stereo frames
    double steps = 0.0, head = 0.0, tail = 0.0, all = 0.0;
    for (size_t i = 2; i < n; ++i) steps += std::fabs(x[i] - x[i - 2]);
    for (size_t i = 0; i < n; ++i) all += double(x[i]) * x[i];
    for (size_t i = 0; i < half; ++i) {
        head += double(x[i]) * x[i];
        tail += double(x[n - 1 - i]) * x[n - 1 - i];
    }
    const double meanStep = steps / double(n - 2), meanPower = all / double(n);
    EXPECT_LT(std::fabs(x[0] - x[n - 2]), 3.0 * meanStep);
    EXPECT_LT(std::fabs(x[1] - x[n - 1]), 3.0 * meanStep);
    EXPECT_GT(head / double(half), 0.25 * meanPower);
    EXPECT_GT(tail / double(half), 0.25 * meanPower);
    EXPECT_TRUE(src->ignoreListenerPause);
    EXPECT_TRUE(src->enabled());
    EXPECT_TRUE(src->isPlaying());
    const float aim = m->m_AimVol;
    Frame(45);  // 2.25 s of 4.5: half-way in an in-out-sine fade
    EXPECT_NEAR(src->volume(), aim / 2, 0.01f);
    Frame(46);
    EXPECT_FLOAT_EQ(src->volume(), aim);

    m->SetEnabled(false);
    Frame(10);
    EXPECT_NEAR(src->volume(), aim / 2, 0.01f);
    EXPECT_TRUE(src->isPlaying());
    Frame(11);
    EXPECT_EQ(src->volume(), 0.f);
    EXPECT_FALSE(src->enabled());
    EXPECT_FALSE(src->isPlaying());

    m->VolSliderChanged(0.5f);
    EXPECT_TRUE(src->isPlaying());
    m->VolSliderChanged(0.005f);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(SoundSceneTest, MusicAtZeroVolumeDoesNotFade) {
    prefs->Dat->VolBG = 0.f;
    MusicBGM* m = Build(true).music;
    pf::AudioSource* src = Src(m);
    EXPECT_FLOAT_EQ(src->volume(), m->m_AimVol) << "preset for when the slider comes up";
    EXPECT_FALSE(src->enabled());
    Frame(5);
    EXPECT_FLOAT_EQ(src->volume(), m->m_AimVol);
    m->SetEnabled(false);
    EXPECT_EQ(src->volume(), 0.f);
    EXPECT_FALSE(src->enabled());
}

// The music slider reaches the music through the slider provider, whether dragged or reset.
class MusicSliderTest : public SoundSceneTest {
protected:
    void RaiseAgain(bool offAtStart) {
        prefs->Dat->VolBG = offAtStart ? 0.f : 1.f;
        SoundScene s = Build(true);
        pf::AudioSource* src = Src(s.music);
        ICellSliderCtrlValue* slider = s.sound;
        if (!offAtStart) {
            Frame(5);
            slider->SetSliderVal(1, 0.f);
            EXPECT_FALSE(src->isPlaying());
        }
        Frame(5);
        slider->SetSliderVal(1, offAtStart ? 0.4f : slider->GetSliderDefault(1));
        EXPECT_TRUE(src->isPlaying());
        Frame(20);  // 1 s
        EXPECT_GT(src->volume(), 0.f);
        EXPECT_GT(Param("VolBGM"), -80.f);
    }
};

TEST_F(MusicSliderTest, OffInAnEarlierRunThenRaised) {
    RaiseAgain(true);
}

TEST_F(MusicSliderTest, TurnedOffThenResetToItsDefault) {
    RaiseAgain(false);
}

}  // namespace
