#pragma once
// NeighborSearch: the uniform grid the solver finds neighbours with. Cells are one effect radius
// (0.6) wide; the grid is centred on the simulation origin and covers at least ±MaxSimAreaHalf.
// Before every solver sub-step GridSort buckets the particles by cell, sorts them by cell on the
// compute device (block bitonic sort with transposes) and copies them into cell order, so that
// the solver scans a few contiguous ranges per particle.
//
// Buffers are made by ResetBuffers (on every screen-size change, before the solver touches its
// own) and only remade when the particle count or the box changes; disabling releases them.
// The particle count must be sortable (4096 * 2^k); other counts leave the grid without buffers
// and GridSort does nothing. Main thread only.
#include "fluid/usefull_cs.h"
#include "platform/base/types.h"
#include "platform/compute/compute_program.h"
#include "platform/scene/component.h"

#include <cstdint>

class NeighborSearch : public pf::Component {
public:
    static constexpr int THREAD_SIZE_NS_GRID_PTCL = 64;
    static constexpr int THREAD_SIZE_NS_GRID_CELL = 64;
    static constexpr uint32_t THREAD_SIZE_NS_BITONIC = 256;
    static constexpr uint32_t THREAD_SIZE_NS_TRANSPOSE = 16;
    static constexpr float CELL_WIDTH = 0.6f;

    pf::ComputeProgram m_GridCS;  // loaded from the registered grid program when left invalid
    pf::ComputeProgram m_SortCS;

    void ResetBuffers(int ptclCnt);
    // On return `bufIn` holds the particles in cell order and `bufTemp` the old order.
    void GridSort(GpuBufferPtr& bufIn, GpuBufferPtr& bufTemp);
    void SetNSGridConstant(pf::ComputeProgram& cs) const;
    void SetNSGridBuffer(pf::ComputeProgram& cs, int kernel) const;
    void releaseAllBufs();

    int ptclCnt() const { return _ptclCnt; }
    int gridDimW() const { return _gridDimW; }
    int gridDimH() const { return _gridDimH; }
    pf::Vec2 gridStartPos() const { return _gridStartPos; }
    float cellRevW() const { return _cellRevW; }
    int threadGrpSzPtcl() const { return _threadGrpSzPtcl; }
    int threadGrpSzCell() const { return _threadGrpSzCell; }
    const pf::GpuBuffer* bufGrid() const { return _bufGrid.get(); }
    const pf::GpuBuffer* bufGridPtclRange() const { return _bufGridPtclRange.get(); }
    const pf::GpuBuffer* bufGridPtclRangeAround() const { return _bufGridPtclRangeAround.get(); }
    int bufferGeneration() const { return _bufferGeneration; }  // counts (re)creations
    int dispatchErrors() const { return _dispatchErrors; }

protected:
    void Awake() override;
    void OnDisable() override;

private:
    void loadPrograms();
    void bitonicSort(pf::GpuBuffer& inBuffer, pf::GpuBuffer& tempBuffer);
    void setGPUSortConstants(uint32_t level, uint32_t levelMask, uint32_t width, uint32_t height);
    void dispatch(pf::ComputeProgram& cs, int kernel, int x, int y, int z);

    int _ptclCnt = 0;
    pf::Vec2 _preSimAreaHalf{0.f};
    float _cellRevW = 1.6666666f;
    int _gridDimW = 0, _gridDimH = 0;
    pf::Vec2 _gridStartPos{0.f};
    int _threadGrpSzPtcl = 0, _threadGrpSzCell = 0;
    int _bufferGeneration = 0;
    int _dispatchErrors = 0;

    int _kBuildGrid = -1, _kClearGridIndices = -1, _kBuildGridIndices = -1, _kCollectAround = -1,
        _kRearrange = -1, _kBitonic = -1, _kTranspose = -1;

    GpuBufferPtr _bufGrid, _bufBitonicTemp, _bufGridPtclRange, _bufGridPtclRangeAround;
};
