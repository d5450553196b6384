// The music: fade in when enabled, out when disabled, and what a zero music volume changes.
#include "audio/music_bgm.h"
#include "sound_fixture.h"

namespace {

pf::AudioSource* Src(MusicBGM* m) {
    return m->gameObject()->GetComponent<pf::AudioSource>();
}

TEST_F(SoundSceneTest, MusicFadesInAndOut) {
    MusicBGM* m = Build(true).music;
    pf::AudioSource* src = Src(m);
    ASSERT_TRUE(src->clip) << "the synthesised loop is found";
    EXPECT_GE(src->clip->length(), 60.0);
    EXPECT_TRUE(src->ignoreListenerPause);
    EXPECT_TRUE(src->enabled());
    EXPECT_TRUE(src->isPlaying());
    Frame(45);  // 2.25 s of 4.5: half-way in an in-out-sine fade
    EXPECT_NEAR(src->volume(), 0.175f, 0.01f);
    Frame(46);
    EXPECT_FLOAT_EQ(src->volume(), 0.35f);

    m->SetEnabled(false);
    Frame(10);
    EXPECT_NEAR(src->volume(), 0.175f, 0.01f);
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
    EXPECT_FLOAT_EQ(src->volume(), 0.35f) << "preset for when the slider comes up";
    EXPECT_FALSE(src->enabled());
    Frame(5);
    EXPECT_FLOAT_EQ(src->volume(), 0.35f);
    m->SetEnabled(false);
    EXPECT_EQ(src->volume(), 0.f);
    EXPECT_FALSE(src->enabled());
}

}  // namespace
