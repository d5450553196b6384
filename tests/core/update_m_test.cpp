/*
 * Checks the order and lifetime of per-frame subscriptions held in UpdateM's static events. A hub
 * component must exist for frames to reach them; subscribers append their names to one shared log,
 * so the log shows who ran, how often and in what order.
 */
#include "core/update_m.h"

#include "platform/scene/game_object.h"
#include "scene_fixture.h"

#include <string>
#include <vector>

namespace {

// Holds a pointer to the test's log, so entries of several subscribers interleave in call order.
struct Sub {
    std::vector<std::string>* log;
    std::string name;
    void OnUpdate() { log->push_back(name); }
    void OnLate() { log->push_back(name + ".late"); }
};

class UpdateMTest : public SceneTest {
protected:
    std::vector<std::string> log;
};

}  // namespace

TEST_F(UpdateMTest, AddingTwiceRunsOncePerFrameAndMovesToTheEnd) {
    pf::GameObject::Create("Hub")->AddComponent<UpdateM>();
    Sub a{&log, "a"}, b{&log, "b"};
    UpdateM::AddUpdate({&a, &Sub::OnUpdate});
    UpdateM::AddUpdate({&b, &Sub::OnUpdate});
    // Adding a again moves it behind b, which gives b, a in each frame, with the late callback
    // after both.
    UpdateM::AddUpdate({&a, &Sub::OnUpdate});
    UpdateM::AddLateUpdate({&b, &Sub::OnLate});
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "b.late", "b", "a", "b.late"}));

    log.clear();
    UpdateM::RemUpdate({&b, &Sub::OnUpdate});
    UpdateM::RemLateUpdate({&a, &Sub::OnLate});  // never subscribed: nothing happens
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b.late"}));
}

TEST_F(UpdateMTest, EmptyHubAndSubscriptionsMadeDuringAFrame) {
    pf::GameObject::Create("Hub")->AddComponent<UpdateM>();
    Frames(1);  // only the do-nothing callback: nothing to see, nothing breaks
    Sub late{&log, "late"};
    HCallback<> adder([&] {
        log.push_back("adder");
        UpdateM::AddUpdate({&late, &Sub::OnUpdate});
    });
    UpdateM::AddUpdate(adder);
    Frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"adder"});  // the new subscriber waits a frame
    // The adder subscribes late a second time here, during the frame in which late first runs, and
    // late still runs just once.
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"adder", "adder", "late"}));
}

TEST_F(UpdateMTest, DestroyingTheHubDropsEverySubscriber) {
    pf::GameObject* hub = pf::GameObject::Create("Hub");
    hub->AddComponent<UpdateM>();
    Sub a{&log, "a"};
    UpdateM::AddUpdate({&a, &Sub::OnUpdate});
    UpdateM::AddLateUpdate({&a, &Sub::OnLate});
    pf::Object::DestroyImmediate(hub);
    // The one remaining entry is the do-nothing callback, so an emptied event counts 1, not 0.
    EXPECT_EQ(UpdateM::EvtUpdate.Count(), 1);
    EXPECT_EQ(UpdateM::EvtLateUpdate.Count(), 1);

    // A second hub would run whatever the first had left behind in the static events.
    pf::GameObject::Create("Hub2")->AddComponent<UpdateM>();
    Frames(1);
    EXPECT_TRUE(log.empty());
}
