/*
 * Keeps the group tree and the named decibel parameters, and turns them into one linear gain and
 * one reverb send per core slot. Setters change the stored values and then call push, which hands
 * everything to the bound core; with none bound, the values wait for Bind.
 */
#include "platform/audio/audio_mixer.h"

#include "platform/audio/audio_mix_core.h"

#include <algorithm>
#include <cmath>

namespace pf {

float AudioMixer::DbToLinear(float dB) {
    // Written as a negated comparison so that NaN also yields silence. Gains are capped at 40 dB,
    // a factor of 100; -6 dB gives about 0.5.
    if (!(dB > MIN_DB)) return 0.f;
    return std::pow(10.f, std::min(dB, 40.f) / 20.f);
}

int AudioMixer::AddGroup(std::string_view name, int parent) {
    if (int g = FindGroup(name); g >= 0) return g;
    // A parent must already exist, so its index is lower than its child's; EffectiveGain relies on
    // this to terminate.
    if (int(_groups.size()) >= MAX_GROUPS || parent >= int(_groups.size()) || parent < -1) return -1;
    _groups.push_back({std::string(name), parent, 0.f});
    push();
    return int(_groups.size()) - 1;
}

int AudioMixer::FindGroup(std::string_view name) const {
    for (size_t i = 0; i < _groups.size(); ++i)
        if (_groups[i].name == name) return int(i);
    return -1;
}

bool AudioMixer::ExposeParameter(std::string_view name, int group) {
    if (group < 0 || group >= int(_groups.size())) return false;
    for (const Param& p : _params)
        if (p.name == name) return false;
    _params.push_back({std::string(name), group});
    return true;
}

bool AudioMixer::SetFloat(std::string_view name, float dB) {
    if (std::isnan(dB)) return false;
    for (const Param& p : _params) {
        if (p.name != name) continue;
        _groups[size_t(p.group)].dB = dB;
        push();
        return true;
    }
    return false;
}

bool AudioMixer::SetGroupDb(int group, float dB) {
    if (std::isnan(dB) || group < 0 || group >= int(_groups.size())) return false;
    _groups[size_t(group)].dB = dB;
    push();
    return true;
}

bool AudioMixer::SetGroupSend(int group, float linear) {
    if (std::isnan(linear) || group < 0 || group >= int(_groups.size())) return false;
    _groups[size_t(group)].send = std::clamp(linear, 0.f, 4.f);
    push();
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& dB) const {
    for (const Param& p : _params) {
        if (p.name != name) continue;
        dB = _groups[size_t(p.group)].dB;
        return true;
    }
    return false;
}

// Two nested groups at -6 dB each give about 0.25. An index outside the groups gives 1.
float AudioMixer::EffectiveGain(int group) const {
    float g = 1.f;
    // Parents always come before their children, so the walk ends.
    for (int i = group; i >= 0 && i < int(_groups.size()); i = _groups[size_t(i)].parent)
        g *= DbToLinear(_groups[size_t(i)].dB);
    return g;
}

void AudioMixer::Bind(AudioMixCore* core) {
    _core = core;
    push();
}

void AudioMixer::Clear() {
    _groups.clear();
    _params.clear();
    push();
}

void AudioMixer::push() const {
    if (!_core) return;
    // Every slot is rewritten because one group's change also alters the groups below it. Slots
    // without a group return to gain 1 and send 0, which is also how Clear resets the core.
    for (int g = 0; g < MAX_GROUPS; ++g) {
        _core->SetGroupGain(g, g < int(_groups.size()) ? EffectiveGain(g) : 1.f);
        _core->SetGroupSend(g, g < int(_groups.size()) ? _groups[size_t(g)].send : 0.f);
    }
}

}  // namespace pf
