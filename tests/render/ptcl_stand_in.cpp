/*
 * Turns plain test values into a buffer of particle records; the count overload only lays out a
 * grid and hands it to the list overload, which does the upload.
 */
#include "ptcl_stand_in.h"

#include "fluid/ptcl_data.h"
#include "platform/compute/gpu_buffer.h"

std::shared_ptr<pf::GpuBuffer> MakePtclBuffer(const std::vector<StandInPtcl>& ptcls) {
    // An empty list still allocates room for one record.
    auto buf =
        std::make_shared<pf::GpuBuffer>(int(std::max<size_t>(ptcls.size(), 1)), int(sizeof(PtclDataStruct)));
    std::vector<PtclDataStruct> recs(ptcls.size());
    for (size_t i = 0; i < ptcls.size(); ++i) {
        recs[i].ptclIdx = uint32_t(i);
        recs[i].pos = ptcls[i].pos;
        recs[i].velocity = ptcls[i].velocity;
        recs[i].size = ptcls[i].size;
        recs[i].finalCol = ptcls[i].color;
        recs[i].quaternion = ptcls[i].quaternion;
        recs[i].zShift = ptcls[i].zShift;
    }
    buf->SetData(recs);
    return buf;
}

std::shared_ptr<pf::GpuBuffer> MakePtclBuffer(int count) {
    std::vector<StandInPtcl> v(size_t(std::max(count, 0)));
    // Ten to a row: record 23 lands at (-2, -3).
    for (size_t i = 0; i < v.size(); ++i) v[i].pos = {float(i % 10) - 5.f, float(i / 10) - 5.f};
    return MakePtclBuffer(v);
}
