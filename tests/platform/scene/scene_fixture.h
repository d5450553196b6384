#pragma once
// Fixture and probes for the scene layer tests: a fresh engine on a virtual clock per test, and
// components that log their hooks as "name.Hook" and can run an action inside any hook.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/scene.h"

namespace scenetest {

inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        clock = std::make_shared<pf::VirtualClock>(0.1);
        pf::Engine::Init({.clock = clock, .seed = 7});
    }
    void TearDown() override {
        pf::Engine::Shutdown();
        Log().clear();
    }
    // The log since the last call.
    std::vector<std::string> Take() {
        auto out = Log();
        Log().clear();
        return out;
    }
    std::shared_ptr<pf::VirtualClock> clock;
};

// Logs every hook. `on[hook]` runs after logging, inside the hook.
class Probe : public pf::Component {
public:
    explicit Probe(std::string label = "P") : label(std::move(label)) {}
    std::string label;
    std::function<void(Probe*)> onAwake, onEnable, onStart, onUpdate, onLate, onDisable, onDestroy;
    int updates = 0;

protected:
    void Awake() override { Hit("Awake", onAwake); }
    void OnEnable() override { Hit("OnEnable", onEnable); }
    void Start() override { Hit("Start", onStart); }
    void Update() override {
        ++updates;
        Hit("Update", onUpdate);
    }
    void LateUpdate() override { Hit("LateUpdate", onLate); }
    void OnDisable() override { Hit("OnDisable", onDisable); }
    void OnDestroy() override { Hit("OnDestroy", onDestroy); }
    void OnApplicationPause(bool p) override { Log().push_back(label + ".Pause" + (p ? "1" : "0")); }
    void OnApplicationFocus(bool f) override { Log().push_back(label + ".Focus" + (f ? "1" : "0")); }
    void OnApplicationQuit() override { Log().push_back(label + ".Quit"); }

private:
    void Hit(const char* hook, const std::function<void(Probe*)>& fn) {
        Log().push_back(label + "." + hook);
        if (fn) fn(this);
    }
};

// Overrides no frame hook: must never be called for Update / LateUpdate after joining nothing.
class Plain : public pf::Component {
public:
    explicit Plain(std::string label = "Q") : label(std::move(label)) {}
    std::string label;

protected:
    void Awake() override { Log().push_back(label + ".Awake"); }
    void Start() override { Log().push_back(label + ".Start"); }
};

// Only LateUpdate.
class LateOnly : public pf::Component {
public:
    int lates = 0;

protected:
    void LateUpdate() override { ++lates; }
};

using Events = std::vector<std::string>;

}  // namespace scenetest
