// The tween library driven by the real frame loop: the hook feeds it the frame's game and real
// time, and links follow the scene layer's objects.
#include "platform/tween/engine_hook.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace tw = pf::tw;

class EngineHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::EngineConfig config;
        config.clock = std::make_shared<pf::VirtualClock>(0.125);
        pf::Engine::Init(config);
        ASSERT_TRUE(tw::InstallEngineHook());
        pf::Engine::Step();  // the first frame's delta is the clock's business, not ours
    }
    void TearDown() override {
        tw::Shutdown();
        tw::SetAliveCheck(nullptr);
        pf::Engine::Shutdown();
    }
};

TEST_F(EngineHookTest, FramesDriveGameAndRealTimeTweens) {
    float game = 0.f, real = 0.f;
    tw::Value(0.f, 1.f, 1.f, [&](float v) { game = v; }).SetEase(tw::Ease::Linear);
    tw::Value(0.f, 1.f, 1.f, [&](float v) { real = v; }).SetEase(tw::Ease::Linear).SetUpdate(true);
    pf::Engine::Run(4);
    EXPECT_FLOAT_EQ(game, 0.5f);
    EXPECT_FLOAT_EQ(real, 0.5f);
    pf::Time::SetTimeScale(0.f);
    pf::Engine::Run(4);
    EXPECT_FLOAT_EQ(game, 0.5f);
    EXPECT_FLOAT_EQ(real, 1.f);
}

TEST_F(EngineHookTest, DestroyedLinkedObjectIsNeverWrittenAgain) {
    pf::GameObject* go = pf::GameObject::Create("Faded");
    float alpha = 1.f;
    int completions = 0;
    tw::Value(1.f, 0.f, 1.f, [&](float v) { alpha = v; })
        .SetLinkedObject(go->GetInstanceID())
        .OnComplete([&] { ++completions; });
    pf::Engine::Step();
    EXPECT_LT(alpha, 1.f);
    pf::Object::Destroy(go);  // torn down at the end of the next frame
    pf::Engine::Step();
    const float last = alpha;
    pf::Engine::Run(16);
    EXPECT_FLOAT_EQ(alpha, last);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tw::ActiveCount(), 0);
}

}  // namespace
