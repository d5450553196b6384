/*
 * Turns particle impact values from the GPU into glass rings. MakeSE requests positions and
 * values, and OnReadback finds the loudest particle, asks Decide how many rings to play and at
 * what volume and pitch, and plays them at that particle's position. A running average of the
 * peaks, the splash hold and the remaining pour time carry over between frames and decide when
 * ringing is held back.
 */
#include "audio/ptcl_sound.h"

#include "audio/sound_m.h"
#include "fluid/fluid_sph.h"
#include "fluid/ptcl_data.h"
#include "platform/compute/gpu_buffer.h"
#include "platform/scene/random.h"
#include "platform/scene/time.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr float MIN_VOL_SE = 0.01f;
constexpr float JUMP_ONE_RING = 0.5f;
// A rise that lasts several frames (a finger starting to drag) is still one splash: after the
// jump rule has rung, it rests this long, and the frames in between ring at the ordinary rate.
constexpr float JUMP_HOLD_SEC = 0.1f;

}  // namespace

void PtclSound::OnEnable() {
    FluidSPH::EvtMakeSE.Add(HCallback<const pf::GpuBuffer&>(this, &PtclSound::onMakeSE));
}

void PtclSound::OnDisable() {
    FluidSPH::EvtMakeSE.Rem(HCallback<const pf::GpuBuffer&>(this, &PtclSound::onMakeSE));
}

void PtclSound::MakeSE(const pf::GpuBuffer& buf) {
    std::fill(std::begin(_graph), std::end(_graph), 0.f);
    SoundM* sm = SoundM::ST();
    if (!sm || sm->VolSE() < MIN_VOL_SE) return;
    ++_requested;
    pf::Handle<PtclSound> self(this);
    // Readbacks complete in request order, so the positions are in place when the values arrive.
    FluidSPH* fluid = FluidSPH::ST();
    // A new particle buffer generation starts a pour period of m_PourSec, during which Decide
    // treats the rings as over the threshold.
    if (fluid && fluid->particleBufferGeneration() != _fillSeen) {
        _fillSeen = fluid->particleBufferGeneration();
        _pourLeft = m_PourSec;
    }
    if (pf::GpuBuffer* ptcl = fluid ? fluid->BufPtcl() : nullptr; ptcl && ptcl->IsValid()) {
        ptcl->RequestReadback([self](const pf::ReadbackResult& r) {
            PtclSound* p = self.Get();
            if (!p) return;
            // Cleared before the error check, so that a failed readback leaves no stale positions;
            // the rings then sound at the origin.
            p->_pos.clear();
            if (r.hasError) return;
            constexpr size_t STRIDE = sizeof(PtclDataStruct) / sizeof(float);
            constexpr size_t POS = offsetof(PtclDataStruct, pos) / sizeof(float);
            for (size_t i = 0; i + STRIDE <= r.data.size(); i += STRIDE)
                p->_pos.emplace_back(r.data[i + POS], r.data[i + POS + 1]);
        });
    }
    buf.RequestReadback([self](const pf::ReadbackResult& r) {
        PtclSound* p = self.Get();
        if (!p || r.hasError) return;
        p->OnReadback(r.data, p->_pos, pf::Time::deltaTime());
    });
}

PtclSound::Rings PtclSound::Decide(float peak, float dt, std::optional<float> draw, float frames60) {
    Rings out;
    // An infinite or NaN peak must not reach _baseVal, because the running average would never
    // recover from it.
    if (!std::isfinite(peak)) return out;
    _graph[0] = peak;
    // Closes a tenth of the gap per frame at 60 fps. The clamp stops long frames from overshooting
    // the peak. This runs before the m_Min test, so quiet frames bring the average down too.
    _baseVal += (peak - _baseVal) * std::clamp(dt * 60.f * 0.1f, 0.f, 1.f);
    _graph[4] = _baseVal;
    if (peak <= m_Min) return out;
    const bool over = _baseVal > m_Threshold || _pourLeft > 0.f;
    if (over) peak = std::min(peak, m_OverVal);
    const float c = std::clamp((peak - m_Min) / (m_Max - m_Min), 0.f, 1.f);
    _graph[1] = c;
    const float jump = peak - _baseVal;
    _graph[5] = jump;
    float count = m_MinCnt + (m_MaxCnt - m_MinCnt) * c;
    if (over) count *= m_OverCntCoef;
    const bool splash = !over && jump > JUMP_ONE_RING && _jumpHold <= 0.f;
    if (splash) {
        count = 1.f;
        // The current frame is subtracted just below. The extra half frame puts the end of the
        // hold between two frames, so rounding cannot shift it: at 60 fps the six frames after a
        // splash are held.
        _jumpHold = JUMP_HOLD_SEC + 0.5f * std::max(dt, 0.f);
    }
    _jumpHold -= std::max(dt, 0.f);
    _graph[6] = count;
    out.intensity = c;
    out.count = count;
    out.over = over;
    // A splash rings once, whatever the frame's length; everything else is a rate.
    const float expected = splash ? 1.f : count * (std::isfinite(frames60) ? std::max(frames60, 0.f) : 1.f);
    const float whole = std::floor(expected);
    const float frac = expected - whole;
    out.n = int(whole);
    // The fraction becomes a chance: 1.3 expected rings give one, and a second in 30% of cases, so
    // the average rate holds at any frame rate.
    if (frac > 0.f && (draw ? *draw : pf::Random::Value()) < frac) ++out.n;
    out.volume = m_MinVol + (m_MaxVol - m_MinVol) * c;
    if (over) out.volume *= m_OverVolCoef;
    if (_pourLeft > 0.f) out.volume *= m_PourVolCoef;
    out.pitch = m_MinPit + (m_MaxPit - m_MinPit) * c;
    return out;
}

// Converts a pitch below 1 into steps down the scale, with scaleSize steps to the octave: pitch
// 0.5 with five notes gives 5 steps. A pitch of 1 or more, an invalid one or an empty scale gives
// 0.
int PtclSound::StepsDown(float pitch, int scaleSize) {
    if (!(pitch > 0.f) || pitch >= 1.f || scaleSize <= 0) return 0;
    return int(std::lround(-12.f * std::log2(pitch) * float(scaleSize) / 12.f));
}

void PtclSound::OnReadback(std::span<const float> data, std::span<const pf::Vec2> pos, float dt) {
    // Starting at zero ignores negative values. Empty data still goes through Decide with a peak
    // of 0, which lets the average fall.
    float peak = 0.f;
    size_t at = 0;
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i] > peak) {  // NaN never wins a comparison
            peak = data[i];
            at = i;
        }
    const pf::Vec3 where = at < pos.size() ? pf::Vec3(pos[at], 0.f) : pf::Vec3(0.f);
    const Rings r = Decide(peak, dt, std::nullopt, dt * 60.f);
    // Counted down after Decide, so the frame in which the pour runs out is still treated as
    // pouring.
    if (_pourLeft > 0.f) _pourLeft = std::max(0.f, _pourLeft - std::max(dt, 0.f));
    if (r.n <= 0) return;
    ::AuCon* rin = SoundM::AuCon("SE_Rin");
    if (!rin) return;
    const std::vector<int32_t>& scale = rin->scaleSorted();
    const int steps = StepsDown(r.pitch, int(scale.size()));
    const double now = pf::Time::unscaledTimeAsDouble();
    for (int i = 0; i < r.n; ++i) {
        // Spreads the rings of one frame: the first has no delay, and the third comes 20 to 40 ms
        // later.
        const float delay = pf::Random::Range(0.01f, 0.02f) * float(i);
        if (scale.empty()) {
            rin->PlaySE_LV(where, r.volume, r.pitch, delay);
        } else {
            const int drawn = pf::Random::Range(0, int(scale.size()));
            const int note = _key.Choose(now + delay, drawn, steps, scale);
            // The chosen note already is a scale step, so the InScale variant is needed; PlaySE_LV
            // would multiply a second random step onto it.
            rin->PlaySE_LVInScale(where, r.volume, std::exp2(float(note) / 12.f), delay);
        }
        _graph[2] = m_MinPit - r.pitch;
        _graph[3] = r.volume;
    }
}
