#pragma once
// GridSorter: the neighbour grid without a component: its geometry, its four buffers and the
// dispatch sequence that buckets the particles by cell, sorts them (block bitonic sort with
// transposes) and copies them into cell order. NeighborSearch owns one for the app; benchmarks
// and kernel tests drive one directly, so all run the same sequence.
//
// The programs are the owner's (kept by pointer from Bind on; they must outlive the sorter's
// use). Buffers are made by Reset and kept until the next Reset or Release. Main thread only.
#include "fluid/usefull_cs.h"
#include "platform/base/types.h"
#include "platform/compute/compute_program.h"

#include <cstdint>

struct GridGeometry {
    static constexpr int THREADS_PTCL = 64;  // grid kernels that run a thread per particle
    static constexpr int THREADS_CELL = 64;  // ... and a thread per cell
    static constexpr float CELL_WIDTH = 0.6f;
    static constexpr float CELL_REV_W = 1.6666666f;  // single-precision 1 / 0.6

    int ptclCnt = 0;
    int dimW = 0, dimH = 0;
    pf::Vec2 startPos{0.f};  // the grid's half extent; it is centred on the origin
    int cells = 0;           // dimW * dimH rounded up to a multiple of 64
    int groupsPtcl = 0, groupsCell = 0;

    // The smallest grid of CELL_WIDTH cells that covers +-maxSimAreaHalf.
    static GridGeometry For(int ptclCnt, pf::Vec2 maxSimAreaHalf);
};

class GridSorter {
public:
    static constexpr uint32_t BITONIC_BLOCK = 256;
    static constexpr uint32_t TRANSPOSE_TILE = 16;

    void Bind(pf::ComputeProgram& grid, pf::ComputeProgram& sort);
    bool IsBound() const { return _grid && _kBuildGrid >= 0; }

    // Takes the geometry and remakes the buffers; an empty box or a count the sort cannot handle
    // leaves the grid without buffers. Returns whether buffers exist.
    bool Reset(const GridGeometry& g);
    void Release();

    // On return `in` holds the particles in cell order and `temp` the old order (swapped).
    void Sort(GpuBufferPtr& in, GpuBufferPtr& temp);
    // The sort alone: `count` 8-byte entries of `in` in ascending order, `temp` as scratch.
    static int BitonicSort(pf::ComputeProgram& sort, pf::GpuBuffer& in, pf::GpuBuffer& temp, uint32_t count);

    // The grid constants and the neighbourhood ranges, as the solver's kernels read them.
    void SetGridConstants(pf::ComputeProgram& cs) const;
    void SetAroundBuffer(pf::ComputeProgram& cs, int kernel) const;

    const GridGeometry& geometry() const { return _geo; }
    pf::GpuBuffer* bufGrid() const { return _bufGrid.get(); }
    pf::GpuBuffer* bufBitonicTemp() const { return _bufBitonicTemp.get(); }
    pf::GpuBuffer* bufRange() const { return _bufRange.get(); }
    pf::GpuBuffer* bufAround() const { return _bufAround.get(); }
    int dispatchErrors() const { return _dispatchErrors; }

private:
    void dispatch(pf::ComputeProgram& cs, int kernel, int x, int y, int z);

    pf::ComputeProgram* _grid = nullptr;
    pf::ComputeProgram* _sort = nullptr;
    int _kBuildGrid = -1, _kClearGridIndices = -1, _kBuildGridIndices = -1, _kCollectAround = -1,
        _kRearrange = -1;
    GridGeometry _geo;
    GpuBufferPtr _bufGrid, _bufBitonicTemp, _bufRange, _bufAround;
    int _dispatchErrors = 0;
};
