#pragma once
// HapticRecorder: a haptic device that only writes down what it was asked, for tests. The time of
// each call is taken from a function the test gives (the engine's clock, typically).
#include "platform/native/haptic_plugin.h"

#include <functional>
#include <string>
#include <vector>

namespace pf {

class HapticRecorder final : public HapticDevice {
public:
    struct Call {
        std::string kind;  // "impact", "notification", "selection"
        int32_t value = 0;
        double time = 0.0;
    };

    explicit HapticRecorder(bool supported = true, std::function<double()> now = {})
        : _supported(supported), _now(std::move(now)) {}

    bool IsSupport() override {
        ++supportQueries;
        return _supported;
    }
    void Impact(int32_t style) override { record("impact", style); }
    void Notification(int32_t type) override { record("notification", type); }
    void Selection() override { record("selection", 0); }

    std::vector<Call> calls;
    int supportQueries = 0;

private:
    void record(const char* kind, int32_t v) { calls.push_back({kind, v, _now ? _now() : 0.0}); }
    bool _supported;
    std::function<double()> _now;
};

}  // namespace pf
