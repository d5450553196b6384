#include "ads/ad_m.h"

#include "core/pause_m.h"
#include "core/time_m.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

#include <gtest/gtest.h>

namespace {

class AdMTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::Engine::Init({});  // virtual clock, 1/60 s per frame
        StonBase::ResetForTests();
        AdM::ResetForTests();
    }
    void TearDown() override {
        pf::Engine::Shutdown();
        StonBase::ResetForTests();
        AdM::ResetForTests();
    }
};

}  // namespace

TEST_F(AdMTest, AnAdvertOnScreenPausesTheAppUntilItCloses) {
    TimeM::SetScaleMenu(0.5f);
    pf::GameObject* go = pf::GameObject::Create("DontDestroyManager");
    AdM* ad = go->AddComponent<AdM>();
    ad->OnIStitialOpening();
    ad->OnIStitialOpening();  // reported twice: still one request
    EXPECT_EQ(pf::Time::timeScale(), 0.f);
    EXPECT_EQ(PauseM::RequesterCount(), 1);
    ad->OnIStitialClosed();
    EXPECT_EQ(pf::Time::timeScale(), 0.5f);
    EXPECT_EQ(PauseM::RequesterCount(), 0);

    // A manager that goes away mid-advert does not leave the app frozen.
    ad->OnIStitialOpening();
    pf::Object::DestroyImmediate(go);
    EXPECT_EQ(pf::Time::timeScale(), 0.5f);
    EXPECT_EQ(PauseM::RequesterCount(), 0);
}

TEST_F(AdMTest, HoldBackLastsItsRealTimeAndOnlyGrows) {
    EXPECT_FALSE(AdM::IsHeldBack());
    AdM::HoldBackIStitial(5.f);
    AdM::HoldBackIStitial(1.f);  // shorter: the 5 s stay
    AdM::HoldBackIStitial(-3.f);
    pf::Time::SetTimeScale(0.f);  // real time: a frozen game does not stretch the hold
    for (int i = 0; i < 290; ++i) pf::Engine::Step();
    EXPECT_TRUE(AdM::IsHeldBack());
    for (int i = 0; i < 20; ++i) pf::Engine::Step();
    EXPECT_FALSE(AdM::IsHeldBack());

    // The menu notifications are safe with no manager and no advertising service.
    AdM::NotifyMenuClosedByBtn();
    AdM::NotifyChangedLook();
}
