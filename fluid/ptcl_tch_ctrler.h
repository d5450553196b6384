#pragma once
// PtclTchCtrler: collects the frame's touch impulses (centre, strength, radius in simulation units)
// and hands them to the solver once per frame. Fingers feed it through TchKeep / TchDrag / TchEnd
// with times in real seconds since the finger went down; the automatic tapper calls AddData.
//
// At most MAX_TCH_DATA_CNT records wait at a time; later ones are dropped until the solver uploads
// (GetTchBuffer, the first call of a frame uploads, later calls return the same buffer). Records
// with a non-finite centre, radius or power are dropped, so that nothing poisons the solver.
//
// Frame rate: every record pushes for a 60th of a second (a reference frame) of the fluid's time,
// whatever the frame rate. Events (a tap, a lift, each step of a drag's trail, an automatic tap)
// leave one record however long the frame is; a resting finger leaves one a frame, so its power is
// scaled to the frame's length. At more than 60 frames a second a record stays pending into the
// following frames until its 60th is used up; at fewer the solver applies it in only the last
// sub-steps of the frame, so the push ends as the frame does (GetTchBuffer's arguments say how
// much of the record goes into the frame).
// The records of later frames come first in the uploaded buffer, so that a drag's trail stays one
// path from the finger backwards.
// One fixed array and one buffer for the whole run; no allocation per touch. Main thread only.
#include "core/ston_base.h"
#include "fluid/ptcl_data.h"
#include "fluid/usefull_cs.h"
#include "platform/base/types.h"

#include <array>

class PtclTchCtrler : public StonBehaviour<PtclTchCtrler> {
public:
    static constexpr int MAX_TCH_DATA_CNT = 200;
    static constexpr float MAX_KEEP_FRAMES = 3.f;

    float m_Power = 1.f;
    float m_BaseRad = 2.9f;

    int TchDataCnt() const { return _dataCnt; }
    const PtclTchDataStruct& PendingAt(int i) const { return _data[size_t(i)]; }

    void AddData(pf::Vec2 pos, float rad, float power);
    void TchKeep(pf::Vec2 pos, float time);
    void TchDrag(pf::Vec2 stt, pf::Vec2 end, float moveAmt, float time);
    void TchEnd(pf::Vec2 pos, float time, float moveAmt);

    // Uploads the pending records (if any) for a frame of `frames` reference frames, each power
    // times the share of the frame the record is still alive for and times `pushScale`, and
    // returns the buffer (nullptr while disabled). Records whose 60th outlasts the frame stay
    // pending with what is left of it; `frames` 0 keeps every record as it was.
    pf::GpuBuffer* GetTchBuffer(float frames = 1.f, float pushScale = 1.f);
    // The records that were new in the last upload (as added, before the frame's scaling): what
    // the fingers and the automatic tapper did in the frame the solver last stepped. The drawer
    // shows them; empty after a frame without touches.
    int NewTchCnt() const { return _newCnt; }
    const PtclTchDataStruct& NewTchAt(int i) const { return _new[size_t(i)]; }

protected:
    void initedSton() override {}
    void Created_Ston() override {}
    void Enabled_Ston() override;
    void Destroyed_Ston() override {}
    void OnDisable() override;

private:
    std::array<PtclTchDataStruct, MAX_TCH_DATA_CNT> _data{}, _upload{}, _new{};
    std::array<float, MAX_TCH_DATA_CNT> _life{}, _uploadLife{};  // in reference frames
    int _dataCnt = 0;
    int _carried = 0;  // _data[0 .. _carried) are left from earlier frames
    int _newCnt = 0;
    int64_t _newFrame = -1;
    GpuBufferPtr _bufTch;
};
