#pragma once
// PtclSound: turns the fluid's motion into rings. After every solver frame it asks for the sound
// buffer (one value per particle: 0.3 and below is calm, about 20 the most violent) without
// waiting; when the data arrives, a later frame reduces it to its peak, lets a base value follow
// the peak slowly, and plays "SE_Rin" zero or more times as a level sound.
//   calm fluid → silence; a sudden rise out of calm → exactly one ring; fluid agitated all the
//   time (base above m_Threshold) → its peak is capped, and rings come sparse and soft.
// Stronger motion rings lower (pitch m_MinPit → m_MaxPit) and louder. Rings sound where the
// loudest particle is (the particle positions are read back beside the sound values, in the same
// frame), so the stereo pan follows the place the fluid was struck.
// Nothing is requested while the effects volume is below 0.01. Main thread only.
#include "platform/base/types.h"
#include "platform/scene/component.h"

#include <optional>
#include <span>
#include <vector>

namespace pf {
class GpuBuffer;
struct ReadbackResult;
}  // namespace pf

class PtclSound : public pf::Component {
public:
    float m_Min = 0.3f;
    float m_Max = 20.f;
    float m_Threshold = 2.f;
    float m_OverVal = 1.f;
    float m_MinVol = 0.0001f;
    float m_MaxVol = 0.1f;
    float m_OverVolCoef = 0.5f;
    float m_MinPit = 1.f;
    float m_MaxPit = 0.6f;
    float m_MinCnt = 0.2f;
    float m_MaxCnt = 10.f;
    float m_OverCntCoef = 0.5f;

    // What one completed readback decides.
    struct Rings {
        int n = 0;
        float volume = 0.f;
        float pitch = 1.f;
        float intensity = 0.f;
        float count = 0.f;  // expected rings before the draw
    };

    void MakeSE(const pf::GpuBuffer& bufForCPU);
    // The completion step on a peak: moves the base value, then decides. `draw` is the uniform
    // number used when fewer than one ring is expected (none: drawn then, and only then).
    Rings Decide(float peak, float dt, std::optional<float> draw = std::nullopt);
    // The sound values of a completed readback; `pos` the particle positions of the same frame
    // (empty: the rings sound at the centre).
    void OnReadback(std::span<const float> data, std::span<const pf::Vec2> pos, float dt);

    float baseVal() const { return _baseVal; }
    void SetBaseVal(float v) { _baseVal = v; }
    float graph(int i) const { return i >= 0 && i < 7 ? _graph[i] : 0.f; }
    int readbacksRequested() const { return _requested; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void onMakeSE(const pf::GpuBuffer& buf) { MakeSE(buf); }

    float _baseVal = 0.f;
    float _graph[7] = {};
    int _requested = 0;
    std::vector<pf::Vec2> _pos;  // positions of the last particle readback
};
