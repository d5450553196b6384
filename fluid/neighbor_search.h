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
#include "fluid/grid_sorter.h"
#include "fluid/usefull_cs.h"
#include "platform/base/types.h"
#include "platform/compute/compute_program.h"
#include "platform/scene/component.h"

#include <cstdint>

class NeighborSearch : public pf::Component {
public:
    static constexpr int THREAD_SIZE_NS_GRID_PTCL = GridGeometry::THREADS_PTCL;
    static constexpr int THREAD_SIZE_NS_GRID_CELL = GridGeometry::THREADS_CELL;
    static constexpr uint32_t THREAD_SIZE_NS_BITONIC = GridSorter::BITONIC_BLOCK;
    static constexpr uint32_t THREAD_SIZE_NS_TRANSPOSE = GridSorter::TRANSPOSE_TILE;
    static constexpr float CELL_WIDTH = GridGeometry::CELL_WIDTH;

    pf::ComputeProgram m_GridCS;  // loaded from the registered grid program when left invalid
    pf::ComputeProgram m_SortCS;

    void ResetBuffers(int ptclCnt);
    // On return `bufIn` holds the particles in cell order and `bufTemp` the old order.
    void GridSort(GpuBufferPtr& bufIn, GpuBufferPtr& bufTemp);
    void SetNSGridConstant(pf::ComputeProgram& cs) const;
    void SetNSGridBuffer(pf::ComputeProgram& cs, int kernel) const;
    void releaseAllBufs();

    int ptclCnt() const { return _sorter.geometry().ptclCnt; }
    int gridDimW() const { return _sorter.geometry().dimW; }
    int gridDimH() const { return _sorter.geometry().dimH; }
    pf::Vec2 gridStartPos() const { return _sorter.geometry().startPos; }
    float cellRevW() const { return GridGeometry::CELL_REV_W; }
    int threadGrpSzPtcl() const { return _sorter.geometry().groupsPtcl; }
    int threadGrpSzCell() const { return _sorter.geometry().groupsCell; }
    const pf::GpuBuffer* bufGrid() const { return _sorter.bufGrid(); }
    const pf::GpuBuffer* bufGridPtclRange() const { return _sorter.bufRange(); }
    const pf::GpuBuffer* bufGridPtclRangeAround() const { return _sorter.bufAround(); }
    int bufferGeneration() const { return _bufferGeneration; }  // counts (re)creations
    int dispatchErrors() const { return _sorter.dispatchErrors(); }
    const GridSorter& sorter() const { return _sorter; }
    GridSorter& sorter() { return _sorter; }

protected:
    void Awake() override;
    void OnDisable() override;

private:
    void loadPrograms();

    pf::Vec2 _preSimAreaHalf{0.f};
    int _bufferGeneration = 0;
    GridSorter _sorter;
};
