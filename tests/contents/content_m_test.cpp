/*
 * Builds worlds around a four-entry content list and checks which content becomes selected, what
 * is stored as the last choice, and what reaches the camera and the post profile. The fixture
 * passes the stored id in through the world's configuration, and the choice is already made when
 * the world has been built. The run id and the stored id are static members of ContentM, so they
 * carry over from one world to the next. The last two tests need no world: they call Preparation
 * on bare ContSetting objects and read the slot arrays it fills.
 */
#include "contents/content_m.h"

#include "fluid/fluid_test_world.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/post_profile.h"

#include <gtest/gtest.h>

namespace {

// The flat order is P1-0, P1-1, P2-0, P2-1, so index 3 of the content list is P2-1. Colour and
// bloom depend only on the position within a pack: P1-0 and P2-0 look alike, while P1-0 (red 0.1,
// bloom 1) and P2-1 (red 0.2, bloom 2) can be told apart.
std::shared_ptr<ContentPackList> TwoPacks() {
    auto list = std::make_shared<ContentPackList>();
    for (const char* pack : {"P1", "P2"}) {
        PackClass p;
        p.PackID = pack;
        for (int i = 0; i < 2; ++i) {
            auto cs = std::make_unique<ContSetting>();
            cs->SetID(std::string(pack) + "-" + std::to_string(i));
            cs->m_BGColor = {0.1f * float(i + 1), 0.2f, 0.3f, 1.f};
            cs->m_BloomIntensity = 1.f + float(i);
            cs->m_UseMatCnt = 3;
            cs->m_MatList.resize(5);
            p.ContentList.push_back({list->Adopt(std::move(cs))});
        }
        list->PackList.push_back(std::move(p));
    }
    return list;
}

class ContentMTest : public ::testing::Test {
protected:
    void make(const std::string& storedId) {
        FluidWorldConfig c;
        c.contents = TwoPacks();
        c.content = storedId;
        // The new world is built before the assignment destroys the old one, so the looping tests
        // reset w first to keep two worlds from overlapping.
        w = std::make_unique<FluidTestWorld>(c);
        cm = w->scene.content;
    }
    std::unique_ptr<FluidTestWorld> w;
    ContentM* cm = nullptr;
};

TEST_F(ContentMTest, StoredIdSelectsAndUnknownFallsBackToTheFirst) {
    struct Case {
        const char* stored;
        const char* selected;
    };
    for (const Case& k : {Case{"", "P1-0"}, Case{"P2-1", "P2-1"}, Case{"gone-in-v2", "P1-0"}}) {
        make(k.stored);
        ASSERT_NE(cm->Selected(), nullptr);
        EXPECT_EQ(cm->Selected()->ID(), k.selected) << k.stored;
        // An unknown id is replaced too: after "gone-in-v2" the stored value reads "P1-0".
        EXPECT_EQ(ContentM::s_fallbackLastContID, k.selected) << "the selection is stored";
        // Applied: the camera clears to the content's background and the profile took its bloom.
        EXPECT_EQ(w->scene.camera->backgroundColor(), cm->Selected()->m_BGColor);
        EXPECT_FLOAT_EQ(w->scene.postProfile->bloom.intensity, cm->Selected()->m_BloomIntensity);
        w.reset();
    }
}

// A look chosen for one run shows without replacing the stored choice; one the user picks in
// that run is stored as usual; a run choice that names no content leaves the stored one to work.
TEST_F(ContentMTest, ARunsOwnLookIsShownButNotStored) {
    struct Case {
        const char* run;
        const char* selected;
    };
    for (const Case& k : {Case{"P2-0", "P2-0"}, Case{"no-such", "P1-1"}}) {
        SCOPED_TRACE(k.run);
        // Must be set before make(), which already performs the selection.
        ContentM::s_runContID = k.run;
        make("P1-1");
        ASSERT_NE(cm->Selected(), nullptr);
        EXPECT_EQ(cm->Selected()->ID(), k.selected);
        EXPECT_EQ(ContentM::s_fallbackLastContID, "P1-1") << "the stored choice stays";
        cm->ContList()[3]->Selected();
        EXPECT_EQ(ContentM::s_fallbackLastContID, "P2-1") << "a pick in the menu is stored";
        w.reset();
    }
    // The static outlives the world, so a leftover run id would take part in the selection of
    // later tests.
    ContentM::s_runContID.clear();
}

TEST_F(ContentMTest, PickingAgainRegeneratesButDoesNotReapply) {
    make("");
    w->Run(70);  // past the start-up sensor hold
    ContSetting* first = cm->Selected();
    int picks = 0;
    ContentM::EvtContentPicked.Add([&] { ++picks; });
    // A marker colour that no content uses (their green is 0.2), so applying the look again would
    // show.
    w->scene.camera->SetBackgroundColor({1, 0, 1, 1});
    first->Selected();
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(w->scene.camera->backgroundColor(), pf::Rgba(1, 0, 1, 1));  // not applied again
    EXPECT_EQ(w->scene.gyro->avoidCnt(), 30);  // but the particles were generated again
    ContSetting* other = cm->ContList()[3];
    other->Selected();
    EXPECT_EQ(cm->Selected(), other);
    EXPECT_EQ(ContentM::s_fallbackLastContID, "P2-1");
    EXPECT_EQ(w->scene.camera->backgroundColor(), other->m_BGColor);
    EXPECT_EQ(picks, 2);
}

TEST(ContSettingPreparation, FillsUsedSlotsInLinearAndSkipsMissingEffects) {
    ContSetting c;
    c.m_UseMatCnt = 3;
    c.m_MatList.resize(5);
    c.m_MatList[1].m_ReflectionAdd = {0.5f, 0.5f, 0.5f, 1.f};
    c.m_MatList[2].m_DensityColor = {1.f, 0.f, 0.f, 0.5f};
    c.m_MatList[2].m_DensityColorPw = 2.f;
    c.m_Vignette = 0.7f;
    c.m_Saturation = 12.f;
    pf::PostProfile profile;
    // With the effect marked missing, 42 must survive Preparation.
    profile.bloom.has = false;
    profile.bloom.intensity = 42.f;
    c.Preparation(&profile, nullptr);
    EXPECT_EQ(c.MatCnt(), 3);
    EXPECT_EQ(c.TexShiftAry[0], pf::Vec4(0, 0, 1, 0));
    EXPECT_EQ(c.ReflectionTintAry[0], pf::Vec4(10, 10, 10, 10));
    EXPECT_NEAR(c.ReflectionAddAry[1].r, 0.21404f, 1e-4f);  // sRGB 0.5 in linear
    EXPECT_EQ(c.ReflectionAddAry[1].a, 1.f);
    // Power 2 scales all four channels, alpha included: 0.5 becomes 1. The colour channels 1 and 0
    // are the same in sRGB and linear.
    EXPECT_EQ(c.DensityColorAry[2], pf::Vec4(2, 0, 0, 1));
    // Slots 3 and 4 have materials in the list but lie beyond the use count of 3, so they stay
    // zero as well.
    for (int i = 3; i < 7; ++i) EXPECT_EQ(c.TexShiftAry[size_t(i)], pf::Vec4(0.f)) << i;
    EXPECT_EQ(profile.bloom.intensity, 42.f);  // missing effect left alone
    EXPECT_EQ(profile.vignette.intensity, 0.7f);
    EXPECT_EQ(profile.colorAdjustments.saturation, 12.f);

    ContSetting few;
    few.m_UseMatCnt = 4;
    few.m_MatList.resize(2);
    // The use count is capped by the list: 4 wanted, 2 present.
    EXPECT_EQ(few.MatCnt(), 2);
}

// A record whose fluid falls back to one default material (no materials, or none in use) fills the
// slot of that material, so its particles are drawn.
TEST(ContSettingPreparation, FillsTheSlotOfTheFallbackMaterial) {
    ContSetting none;
    none.m_UseMatCnt = 3;
    ContSetting unused;
    unused.m_UseMatCnt = 0;
    unused.m_MatList.resize(2);
    // Gives the first material a tint other than the default 10, which shows that the fallback
    // reads this material when the list has one.
    unused.m_MatList[0].m_ReflectionPw = 4.f;
    struct Case {
        const char* what;
        ContSetting* c;
        float tint;
    };
    for (const Case& k : {Case{"no materials", &none, 10.f}, Case{"none in use", &unused, 4.f}}) {
        k.c->Preparation(nullptr, nullptr);
        EXPECT_EQ(k.c->FluidMatCnt(), 1) << k.what;
        EXPECT_EQ(k.c->TexShiftAry[0], pf::Vec4(0, 0, 1, 0)) << k.what;
        EXPECT_EQ(k.c->ReflectionTintAry[0], pf::Vec4(k.tint)) << k.what;
        // Only slot 0 is filled, even for the record that holds a second material.
        EXPECT_EQ(k.c->ReflectionTintAry[1], pf::Vec4(0.f)) << k.what;
    }
}

}  // namespace
