#include "fluid/neighbor_search.h"

#include "core/math_h.h"
#include "screen/sc_size_m.h"
#include "shaders/cpu/cpu_programs.h"

#include <cmath>

void NeighborSearch::Awake() { loadPrograms(); }

void NeighborSearch::OnDisable() { releaseAllBufs(); }

void NeighborSearch::loadPrograms() {
    shaders::RegisterCpuPrograms();
    if (!m_GridCS.IsValid()) m_GridCS = pf::ComputeProgram(shaders::GRID_PROGRAM);
    if (!m_SortCS.IsValid()) m_SortCS = pf::ComputeProgram(shaders::SORT_PROGRAM);
    _kBuildGrid = m_GridCS.FindKernel("BuildGridCS");
    _kClearGridIndices = m_GridCS.FindKernel("ClearGridIndicesCS");
    _kBuildGridIndices = m_GridCS.FindKernel("BuildGridIndicesCS");
    _kCollectAround = m_GridCS.FindKernel("CollectAroundIdxCS");
    _kRearrange = m_GridCS.FindKernel("RearrangeParticlesCS");
    _kBitonic = m_SortCS.FindKernel("BitonicSort");
    _kTranspose = m_SortCS.FindKernel("MatrixTranspose");
}

void NeighborSearch::ResetBuffers(int ptclCnt) {
    const pf::Vec2 half = ScSizeM::MaxSimAreaHalf;
    const pf::Vec2 d = _preSimAreaHalf - half;
    if (ptclCnt == _ptclCnt && d.x * d.x + d.y * d.y < 1e-10f && _bufGrid) return;
    if (_kBuildGrid < 0) loadPrograms();

    _ptclCnt = ptclCnt;
    _cellRevW = 1.6666666f;
    _preSimAreaHalf = half;
    _gridDimW = int(std::ceil(2.f * half.x * _cellRevW));
    _gridDimH = int(std::ceil(2.f * half.y * _cellRevW));
    _gridStartPos = pf::Vec2(float(_gridDimW), float(_gridDimH)) * CELL_WIDTH * 0.5f;
    const int cells = MathH::BeDivisible(_gridDimW * _gridDimH, THREAD_SIZE_NS_GRID_CELL);
    _threadGrpSzPtcl = ptclCnt / THREAD_SIZE_NS_GRID_PTCL;
    _threadGrpSzCell = cells / THREAD_SIZE_NS_GRID_CELL;

    releaseAllBufs();
    // An empty box (no screen yet) or a count the sort cannot handle leaves the grid empty.
    if (ptclCnt <= 0 || cells <= 0 || !shaders::IsSortableCount(uint32_t(ptclCnt))) return;
    _bufGrid = UsefullCS::MakeBuf(ptclCnt, 8);
    _bufBitonicTemp = UsefullCS::MakeBuf(ptclCnt, 8);
    _bufGridPtclRange = UsefullCS::MakeBuf(cells, 8);
    _bufGridPtclRangeAround = UsefullCS::MakeBuf(cells, 24);
    ++_bufferGeneration;
}

void NeighborSearch::releaseAllBufs() {
    UsefullCS::ReleaseBuf(_bufGrid);
    UsefullCS::ReleaseBuf(_bufBitonicTemp);
    UsefullCS::ReleaseBuf(_bufGridPtclRange);
    UsefullCS::ReleaseBuf(_bufGridPtclRangeAround);
}

void NeighborSearch::SetNSGridConstant(pf::ComputeProgram& cs) const {
    cs.SetVector("_GridStartPos", pf::Vec4(_gridStartPos.x, _gridStartPos.y, 0.f, 0.f));
    cs.SetInt("_GridDimX", _gridDimW);
    cs.SetInt("_GridDimY", _gridDimH);
    cs.SetFloat("_CellRevW", _cellRevW);
}

void NeighborSearch::SetNSGridBuffer(pf::ComputeProgram& cs, int kernel) const {
    cs.SetBuffer(kernel, "_BufAroundPtclRange", _bufGridPtclRangeAround.get());
}

void NeighborSearch::dispatch(pf::ComputeProgram& cs, int kernel, int x, int y, int z) {
    if (!cs.Dispatch(kernel, x, y, z)) ++_dispatchErrors;
}

void NeighborSearch::GridSort(GpuBufferPtr& bufIn, GpuBufferPtr& bufTemp) {
    if (!_bufGrid || !bufIn || !bufTemp || bufIn->count() != _ptclCnt) return;
    SetNSGridConstant(m_GridCS);
    m_GridCS.SetInt("_PtclCnt", _ptclCnt);

    m_GridCS.SetBuffer(_kBuildGrid, "_BufPtcl", bufIn.get());
    m_GridCS.SetBuffer(_kBuildGrid, "_BufGridRW", _bufGrid.get());
    dispatch(m_GridCS, _kBuildGrid, _threadGrpSzPtcl, 1, 1);

    bitonicSort(*_bufGrid, *_bufBitonicTemp);

    m_GridCS.SetBuffer(_kClearGridIndices, "_BufRangeRW", _bufGridPtclRange.get());
    dispatch(m_GridCS, _kClearGridIndices, _threadGrpSzCell, 1, 1);

    m_GridCS.SetBuffer(_kBuildGridIndices, "_BufGrid", _bufGrid.get());
    m_GridCS.SetBuffer(_kBuildGridIndices, "_BufRangeRW", _bufGridPtclRange.get());
    dispatch(m_GridCS, _kBuildGridIndices, _threadGrpSzPtcl, 1, 1);

    m_GridCS.SetBuffer(_kCollectAround, "_BufRange", _bufGridPtclRange.get());
    m_GridCS.SetBuffer(_kCollectAround, "_BufAroundPtclRangeRW", _bufGridPtclRangeAround.get());
    dispatch(m_GridCS, _kCollectAround, _threadGrpSzCell, 1, 1);

    m_GridCS.SetBuffer(_kRearrange, "_BufGrid", _bufGrid.get());
    m_GridCS.SetBuffer(_kRearrange, "_BufPtcl", bufIn.get());
    m_GridCS.SetBuffer(_kRearrange, "_BufPtclRW", bufTemp.get());
    dispatch(m_GridCS, _kRearrange, _threadGrpSzPtcl, 1, 1);

    UsefullCS::SwapBuffer(bufIn, bufTemp);
}

void NeighborSearch::setGPUSortConstants(uint32_t level, uint32_t levelMask, uint32_t width, uint32_t height) {
    m_SortCS.SetInt("_Level", int(level));
    m_SortCS.SetInt("_LevelMask", int(levelMask));
    m_SortCS.SetInt("_Width", int(width));
    m_SortCS.SetInt("_Height", int(height));
}

void NeighborSearch::bitonicSort(pf::GpuBuffer& inBuffer, pf::GpuBuffer& tempBuffer) {
    const uint32_t n = uint32_t(_ptclCnt);
    constexpr uint32_t B = THREAD_SIZE_NS_BITONIC, T = THREAD_SIZE_NS_TRANSPOSE;
    const uint32_t rows = n / B;
    for (uint32_t level = 2; level <= B; level <<= 1) {
        setGPUSortConstants(level, level, rows, B);
        m_SortCS.SetBuffer(_kBitonic, "Data", &inBuffer);
        dispatch(m_SortCS, _kBitonic, int(rows), 1, 1);
    }
    for (uint32_t level = B << 1; level <= n; level <<= 1) {
        setGPUSortConstants(level / B, (level & ~n) / B, B, rows);
        m_SortCS.SetBuffer(_kTranspose, "Input", &inBuffer);
        m_SortCS.SetBuffer(_kTranspose, "Data", &tempBuffer);
        dispatch(m_SortCS, _kTranspose, int(B / T), int(rows / T), 1);
        m_SortCS.SetBuffer(_kBitonic, "Data", &tempBuffer);
        dispatch(m_SortCS, _kBitonic, int(rows), 1, 1);

        setGPUSortConstants(B, level, rows, B);
        m_SortCS.SetBuffer(_kTranspose, "Input", &tempBuffer);
        m_SortCS.SetBuffer(_kTranspose, "Data", &inBuffer);
        dispatch(m_SortCS, _kTranspose, int(rows / T), int(B / T), 1);
        m_SortCS.SetBuffer(_kBitonic, "Data", &inBuffer);
        dispatch(m_SortCS, _kBitonic, int(rows), 1, 1);
    }
}
