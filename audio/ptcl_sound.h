#pragma once
// PtclSound: turns the fluid's motion into rings. After every solver frame it asks for the sound
// buffer (one value per particle: 0.3 and below is calm, about 20 the most violent) without
// waiting; when the data arrives, a later frame reduces it to its peak, lets a base value follow
// the peak slowly, and plays "SE_Rin" zero or more times as a level sound.
//   calm fluid → silence; a sudden rise out of calm → exactly one ring; fluid agitated all the
//   time (base above m_Threshold) → its peak is capped, and rings come sparse and soft.
// Stronger motion rings lower (pitch m_MinPit → m_MaxPit) and louder. With a scale in "SE_Rin"
// the drop moves in whole steps of that scale and the rings of one gesture share a note or a
// consonant pair (RingKey), so the rings stay in the music's key. Rings sound where the
// loudest particle is (the particle positions are read back beside the sound values, in the same
// frame), so the stereo pan follows the place the fluid was struck.
// A rise out of calm rings once however many frames it lasts (the jump rule rests 0.1 s after it
// rang). Frame rate: the expected count is per 60th of a second and scaled by the frame's length, and a
// fractional count rings once with the probability of its fraction, so 30, 60 and 120 frames a
// second ring equally often. A pour (the fluid filled anew, at launch or on a new look) counts as
// agitated for m_PourSec seconds, its rings m_PourVolCoef softer still, so it murmurs instead of
// booming like a splash.
// Nothing is requested while the effects volume is below 0.01. Main thread only.
#include "audio/ring_key.h"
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
    float m_PourSec = 0.f;  // seconds after a fill that count as agitated
    float m_PourVolCoef = 1.f;

    // What one completed readback decides.
    struct Rings {
        int n = 0;
        float volume = 0.f;
        float pitch = 1.f;
        float intensity = 0.f;
        float count = 0.f;  // expected rings before the draw
        bool over = false;
    };

    void MakeSE(const pf::GpuBuffer& bufForCPU);
    // The completion step on a peak: moves the base value, then decides. `draw` is the uniform
    // number that decides a fractional ring (none: drawn then, and only then); `frames60` the
    // frame's length in 60ths of a second, which scales the expected count.
    Rings Decide(float peak, float dt, std::optional<float> draw = std::nullopt, float frames60 = 1.f);
    // How many steps of a scale of `scaleSize` entries a pitch factor lowers the ring by.
    static int StepsDown(float pitch, int scaleSize);
    // The sound values of a completed readback; `pos` the particle positions of the same frame
    // (empty: the rings sound at the centre).
    void OnReadback(std::span<const float> data, std::span<const pf::Vec2> pos, float dt);

    float baseVal() const { return _baseVal; }
    bool pouring() const { return _pourLeft > 0.f; }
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
    int _fillSeen = -1;          // the fluid's buffer generation last seen
    float _pourLeft = 0.f;
    float _jumpHold = 0.f;  // seconds before the jump rule may ring again
    RingKey _key;
};
