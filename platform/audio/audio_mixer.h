#pragma once
// AudioMixer: output groups arranged as a tree and decibel parameters exposed by name.
// A group's gain applies to everything routed into it and to the groups below it; an exposed
// parameter names one group's gain in decibels. Values at or below MIN_DB are silence.
// Main thread only; the effective linear gain of every group is handed to the mix core, which
// reads it on its own thread without a lock.
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class AudioMixCore;

class AudioMixer {
public:
    static constexpr float MIN_DB = -80.f;
    static constexpr int MAX_GROUPS = 8;

    // The group's index; an existing group of that name is returned as it is. -1 when the mixer is
    // full or the parent does not exist.
    int AddGroup(std::string_view name, int parent = -1);
    int FindGroup(std::string_view name) const;
    int groupCount() const { return int(_groups.size()); }

    // Names the gain of `group`. False for an unknown group or a name already taken.
    bool ExposeParameter(std::string_view name, int group);
    // A group's own gain, named or not (a fixed make-up gain, say). False for an unknown group or
    // a value that is not a number.
    bool SetGroupDb(int group, float dB);
    // How much of what is routed straight into `group` also feeds the shared reverb (0 … 4, linear,
    // after the group's gain). False for an unknown group or a value that is not a number.
    bool SetGroupSend(int group, float linear);
    // False (and nothing changes) for an unknown name or a value that is not a number.
    bool SetFloat(std::string_view name, float dB);
    bool GetFloat(std::string_view name, float& dB) const;

    // The product of the linear gains from the group up to its root.
    float EffectiveGain(int group) const;

    void Bind(AudioMixCore* core);  // pushes the current gains; nullptr detaches
    void Clear();

    static float DbToLinear(float dB);

private:
    struct Group {
        std::string name;
        int parent = -1;
        float dB = 0.f;
        float send = 0.f;
    };
    struct Param {
        std::string name;
        int group = 0;
    };
    void push() const;

    std::vector<Group> _groups;
    std::vector<Param> _params;
    AudioMixCore* _core = nullptr;
};

}  // namespace pf
