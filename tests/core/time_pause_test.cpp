/*
 * Drives the menu factor and the pause requesters, which together decide the engine's time scale,
 * and checks what listeners hear. The fixture hooks itself into the change event and the
 * quality-cancel callback and logs their arguments, so each test acts on the managers, then
 * compares the engine scale with the two logs.
 */
#include "core/pause_m.h"
#include "core/time_m.h"

#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "scene_fixture.h"

#include <utility>
#include <vector>

namespace {

class TimePauseTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        TimeM::AddEvtTimeScaleChanged(HCallback<float, float>(this, &TimePauseTest::onChanged));
        PauseM::s_setQualityCancelTimer = HCallback<float>(this, &TimePauseTest::onCancelTimer);
    }

public:
    void onChanged(float pre, float cur) { changes.emplace_back(pre, cur); }
    void onCancelTimer(float sec) { cancelTimers.push_back(sec); }

    pf::Component* Requester(const char* name) { return pf::GameObject::Create(name)->transform(); }

    std::vector<std::pair<float, float>> changes;
    std::vector<float> cancelTimers;
};

using Change = std::pair<float, float>;

}  // namespace

TEST_F(TimePauseTest, MenuFactorAndPauseCombine) {
    TimeM::SetScaleMenu(0.5f);
    EXPECT_EQ(pf::Time::timeScale(), 0.5f);
    pf::Component* ad = Requester("Ad");
    PauseM::AddRequester(ad);
    EXPECT_EQ(pf::Time::timeScale(), 0.f);
    EXPECT_EQ(TimeM::CurScale(), 0.f);
    PauseM::RemoveRequester(ad);
    // Releasing the pause returns to 0.5 rather than 1, so the menu factor outlives the pause.
    EXPECT_EQ(pf::Time::timeScale(), 0.5f);
    EXPECT_EQ(changes, (std::vector<Change>{{1.f, 0.5f}, {0.5f, 0.f}, {0.f, 0.5f}}));
    EXPECT_EQ(cancelTimers, std::vector<float>{4.f});
}

TEST_F(TimePauseTest, PauseHoldsUntilTheLastRequesterLeaves) {
    pf::Component* a = Requester("A");
    pf::Component* b = Requester("B");
    PauseM::AddRequester(a);
    PauseM::AddRequester(b);
    PauseM::AddRequester(a);  // already there: still one entry
    EXPECT_EQ(PauseM::RequesterCount(), 2);
    PauseM::RemoveRequester(a);
    EXPECT_EQ(pf::Time::timeScale(), 0.f);
    // The hook waits for the set to become empty; neither the two adds nor the first removal may
    // call it.
    EXPECT_TRUE(cancelTimers.empty());
    PauseM::RemoveRequester(a);  // not there any more: nothing
    EXPECT_TRUE(cancelTimers.empty());
    PauseM::RemoveRequester(b);
    EXPECT_EQ(pf::Time::timeScale(), 1.f);
    EXPECT_EQ(cancelTimers, std::vector<float>{4.f});
    PauseM::RemoveRequester(b);
    EXPECT_EQ(cancelTimers.size(), 1u);
}

TEST_F(TimePauseTest, UnchangedScaleFiresNothingAndSubscribersGetEachChangeOnce) {
    TimeM::SetScaleMenu(1.f);
    TimeM::SetScalePause(1.f);
    EXPECT_TRUE(changes.empty());
    // Subscribing the same object and method again must not double the events, or the log below
    // would hold (1, 0.25) twice.
    TimeM::AddEvtTimeScaleChanged(HCallback<float, float>(this, &TimePauseTest::onChanged));
    TimeM::SetScaleMenu(0.25f);
    EXPECT_EQ(changes, (std::vector<Change>{{1.f, 0.25f}}));

    // A change made on the engine directly is seen as the previous value next time.
    pf::Time::SetTimeScale(0.f);
    // The menu factor is 0.25 already, yet the engine stands at 0, so the call still has to write
    // and report 0 to 0.25.
    TimeM::SetScaleMenu(0.25f);
    EXPECT_EQ(changes.back(), Change(0.f, 0.25f));
    EXPECT_EQ(pf::Time::timeScale(), 0.25f);

    // A newly built callback with the same object and method is enough to unsubscribe, so the log
    // stays at two entries.
    TimeM::RemEvtTimeScaleChanged(HCallback<float, float>(this, &TimePauseTest::onChanged));
    TimeM::SetScaleMenu(1.f);
    EXPECT_EQ(changes.size(), 2u);
}
