#pragma once
// UIActionList: an ordered list of calls set up by whoever builds a scene (what a button does).
#include <functional>
#include <utility>
#include <vector>

class UIActionList {
public:
    void Add(std::function<void()> call) { _calls.push_back(std::move(call)); }
    void Clear() { _calls.clear(); }
    int Count() const { return static_cast<int>(_calls.size()); }
    // Runs the calls in order; calls added meanwhile run from the next Invoke.
    void Invoke() const {
        const size_t n = _calls.size();
        for (size_t i = 0; i < n && i < _calls.size(); ++i) {
            if (_calls[i]) _calls[i]();
        }
    }

private:
    std::vector<std::function<void()>> _calls;
};
