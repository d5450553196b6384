/*
 * Ties a grid sorter to the component's life cycle: Awake loads and binds the programs, disabling
 * frees the buffers, and the sort and binding calls pass straight through. GridSort has an effect
 * only once ResetBuffers has made buffers.
 */
#include "fluid/neighbor_search.h"

#include "screen/sc_size_m.h"
#include "shaders/program_names.h"

#include <cmath>

void NeighborSearch::Awake() {
    loadPrograms();
}

void NeighborSearch::OnDisable() {
    releaseAllBufs();
}

void NeighborSearch::loadPrograms() {
    if (!m_GridCS.IsValid()) m_GridCS = pf::ComputeProgram(shaders::GRID_PROGRAM);
    if (!m_SortCS.IsValid()) m_SortCS = pf::ComputeProgram(shaders::SORT_PROGRAM);
    _sorter.Bind(m_GridCS, m_SortCS);
}

void NeighborSearch::ResetBuffers(int ptclCnt) {
    const pf::Vec2 half = ScSizeM::MaxSimAreaHalf;
    const pf::Vec2 d = _preSimAreaHalf - half;
    // The box counts as unchanged within 1e-5 units, as the squared distance is compared. The
    // buffer test lets a call after a release or a failed Reset try again.
    if (ptclCnt == this->ptclCnt() && d.x * d.x + d.y * d.y < 1e-10f && bufGrid()) return;
    if (!_sorter.IsBound()) loadPrograms();
    _preSimAreaHalf = half;
    if (_sorter.Reset(GridGeometry::For(ptclCnt, half))) ++_bufferGeneration;
}

void NeighborSearch::releaseAllBufs() {
    _sorter.Release();
}

void NeighborSearch::SetNSGridConstant(pf::ComputeProgram& cs) const {
    _sorter.SetGridConstants(cs);
}

void NeighborSearch::SetNSGridBuffer(pf::ComputeProgram& cs, int kernel) const {
    _sorter.SetAroundBuffer(cs, kernel);
}

void NeighborSearch::GridSort(GpuBufferPtr& bufIn, GpuBufferPtr& bufTemp) {
    _sorter.Sort(bufIn, bufTemp);
}
