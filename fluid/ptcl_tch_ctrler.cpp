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
    _life[size_t(_dataCnt)] = 1.f;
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
    // At least two records for any motion: the solver reads the stroke's direction from them.
    const int n = (std::isfinite(q) && q > 0.0) ? std::max(1, int(std::min(q, double(MAX_TCH_DATA_CNT)))) : 0;
    for (int i = 0; i <= n && _dataCnt < MAX_TCH_DATA_CNT; ++i) {
        const float f = float(i) / float(n + 1);
        AddData(end + (stt - end) * f, rad, power);
    }
}

pf::GpuBuffer* PtclTchCtrler::GetTchBuffer(float frames, float pushScale) {
    if (!_bufTch) return nullptr;
    if (pf::Time::frameCount() != _newFrame) {
        _newFrame = pf::Time::frameCount();
        _newCnt = _dataCnt - _carried;
        std::copy(_data.begin() + _carried, _data.begin() + _dataCnt, _new.begin());
    }
    if (_dataCnt == 0) return _bufTch.get();
    if (!(frames >= 0.f) || !std::isfinite(frames)) frames = 1.f;
    if (!(pushScale >= 0.f) || !std::isfinite(pushScale)) pushScale = 1.f;
    // This frame's records first, then those left from earlier frames.
    std::array<int, MAX_TCH_DATA_CNT> order;
    int n = 0;
    for (int i = _carried; i < _dataCnt; ++i) order[size_t(n++)] = i;
    for (int i = 0; i < _carried; ++i) order[size_t(n++)] = i;
    for (int k = 0; k < n; ++k) {
        const size_t i = size_t(order[size_t(k)]);
        _upload[size_t(k)] = _data[i];
        _upload[size_t(k)].power *= std::min(_life[i], frames) * pushScale;
    }
    _bufTch->SetData(std::span<const PtclTchDataStruct>(_upload.data(), _upload.size()), 0, 0, n);
    // What outlives this frame stays pending, in the uploaded order.
    int kept = 0;
    for (int k = 0; k < n; ++k) {
        const size_t i = size_t(order[size_t(k)]);
        const float left = _life[i] - frames;
        if (left <= 1.0e-4f) continue;
        _upload[size_t(kept)] = _data[i];
        _uploadLife[size_t(kept)] = left;
        ++kept;
    }
    std::copy_n(_upload.begin(), kept, _data.begin());
    std::copy_n(_uploadLife.begin(), kept, _life.begin());
    _dataCnt = _carried = kept;
    return _bufTch.get();
}
