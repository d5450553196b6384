#include "fluid/ptcl_tch_ctrler.h"

#include "core/frame_time_h.h"
#include "core/math_h.h"
#include "platform/scene/time.h"
#include "screen/sc_size_m.h"

#include <algorithm>
#include <cmath>
#include <span>

void PtclTchCtrler::Enabled_Ston() {
    if (!_bufTch) _bufTch = UsefullCS::MakeBuf(MAX_TCH_DATA_CNT, int(sizeof(PtclTchDataStruct)));
}

void PtclTchCtrler::OnDisable() {
    UsefullCS::ReleaseBuf(_bufTch);
}

void PtclTchCtrler::AddData(pf::Vec2 pos, float rad, float power) {
    if (_dataCnt >= MAX_TCH_DATA_CNT) return;
    const float r = rad * m_BaseRad * ScSizeM::PtclTchSizeCoef;
    const float p = power * m_Power;
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(r) || !std::isfinite(p)) return;
    PtclTchDataStruct& d = _data[size_t(_dataCnt++)];
    d.pos = pos;
    d.power = p;
    d.rad = r;
    d.radSq = r * r;
}

void PtclTchCtrler::TchKeep(pf::Vec2 pos, float t) {
    // A resting finger leaves a record every frame: its push is for one frame's time, so that the
    // push per second stays the same at any frame rate (a long stall counts as at most three).
    const float frames = std::min(FrameTimeH::RefFrames(pf::Time::unscaledDeltaTime()), MAX_KEEP_FRAMES);
    AddData(pos, MathH::LerpWithCrop(t, 0.f, 0.1f, 0.3f, 1.f),
            MathH::LerpWithCrop(t, 0.f, 0.8f, 0.05f, 0.3f) * frames);
}

void PtclTchCtrler::TchEnd(pf::Vec2 pos, float t, float moveAmt) {
    if (t < 0.2f && moveAmt < 0.6f) {
        AddData(pos, 0.8f, 20.f);
        return;
    }
    AddData(pos, MathH::LerpWithCrop(t, 0.f, 0.1f, 0.5f, 1.f),
            MathH::LerpWithCrop(t, 0.f, 0.1f, 0.05f, 0.3f));
}

void PtclTchCtrler::TchDrag(pf::Vec2 stt, pf::Vec2 end, float moveAmt, float t) {
    const float power = MathH::LerpWithCrop(t, 0.f, 0.1f, 0.2f, 0.3f);
    const float rad = MathH::LerpWithCrop(t, 0.f, 0.1f, 0.6f, 1.f);
    const float step = rad * 0.3f * ScSizeM::PtclTchSizeCoef;
    const double q = step > 0.f ? double(moveAmt) / double(step) : 0.0;
    // A huge or broken distance must not spin here: records past the cap would be dropped anyway.
    const int n = (std::isfinite(q) && q > 0.0) ? int(std::min(q, double(MAX_TCH_DATA_CNT))) : 0;
    for (int i = 0; i <= n && _dataCnt < MAX_TCH_DATA_CNT; ++i) {
        const float f = float(i) / float(n + 1);
        AddData(end + (stt - end) * f, rad, power);
    }
}

pf::GpuBuffer* PtclTchCtrler::GetTchBuffer(float powerScale) {
    if (!_bufTch) return nullptr;
    if (_dataCnt > 0) {
        if (powerScale != 1.f && std::isfinite(powerScale))
            for (int i = 0; i < _dataCnt; ++i) _data[size_t(i)].power *= powerScale;
        _bufTch->SetData(std::span<const PtclTchDataStruct>(_data.data(), _data.size()), 0, 0, _dataCnt);
        _dataCnt = 0;
    }
    return _bufTch.get();
}
