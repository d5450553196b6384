#include "fluid/neighbor_search.h"

#include "core/math_h.h"
#include "screen/sc_size_m.h"
#include "shaders/program_names.h"

#include <cmath>

namespace {

// The grid and sort programs' parameter and buffer names, turned into ids once per process.
struct GridIds {
    static int id(const char* name) { return pf::ComputeProgram::PropertyToID(name); }
    int gridStartPos = id("_GridStartPos"), gridDimX = id("_GridDimX"), gridDimY = id("_GridDimY");
    int cellRevW = id("_CellRevW"), ptclCnt = id("_PtclCnt");
    int level = id("_Level"), levelMask = id("_LevelMask"), width = id("_Width"), height = id("_Height");
    int bufPtcl = id("_BufPtcl"), bufPtclRW = id("_BufPtclRW"), bufGrid = id("_BufGrid"),
        bufGridRW = id("_BufGridRW");
    int bufRange = id("_BufRange"), bufRangeRW = id("_BufRangeRW"), bufAroundRW = id("_BufAroundPtclRangeRW");
    int bufAround = id("_BufAroundPtclRange"), data = id("Data"), input = id("Input");
};

const GridIds& Ids() {
    static const GridIds ids;
    return ids;
}

}  // namespace

void NeighborSearch::Awake() {
    loadPrograms();
}

void NeighborSearch::OnDisable() {
    releaseAllBufs();
}

void NeighborSearch::loadPrograms() {
    if (!m_GridCS.IsValid()) m_GridCS = pf::ComputeProgram(shaders::GRID_PROGRAM);
    if (!m_SortCS.IsValid()) m_SortCS = pf::ComputeProgram(shaders::SORT_PROGRAM);
    _kBuildGrid = m_GridCS.FindKernel(shaders::BUILD_GRID_KERNEL);
    _kClearGridIndices = m_GridCS.FindKernel(shaders::CLEAR_GRID_INDICES_KERNEL);
    _kBuildGridIndices = m_GridCS.FindKernel(shaders::BUILD_GRID_INDICES_KERNEL);
    _kCollectAround = m_GridCS.FindKernel(shaders::COLLECT_AROUND_KERNEL);
    _kRearrange = m_GridCS.FindKernel(shaders::REARRANGE_KERNEL);
    _kBitonic = m_SortCS.FindKernel(shaders::BITONIC_SORT_KERNEL);
    _kTranspose = m_SortCS.FindKernel(shaders::TRANSPOSE_KERNEL);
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
    const GridIds& ids = Ids();
    cs.SetVector(ids.gridStartPos, pf::Vec4(_gridStartPos.x, _gridStartPos.y, 0.f, 0.f));
    cs.SetInt(ids.gridDimX, _gridDimW);
    cs.SetInt(ids.gridDimY, _gridDimH);
    cs.SetFloat(ids.cellRevW, _cellRevW);
}

void NeighborSearch::SetNSGridBuffer(pf::ComputeProgram& cs, int kernel) const {
    const GridIds& ids = Ids();
    cs.SetBuffer(kernel, ids.bufAround, _bufGridPtclRangeAround.get());
}

void NeighborSearch::dispatch(pf::ComputeProgram& cs, int kernel, int x, int y, int z) {
    if (!cs.Dispatch(kernel, x, y, z)) ++_dispatchErrors;
}

void NeighborSearch::GridSort(GpuBufferPtr& bufIn, GpuBufferPtr& bufTemp) {
    if (!_bufGrid || !bufIn || !bufTemp || bufIn->count() != _ptclCnt) return;
    const GridIds& ids = Ids();
    SetNSGridConstant(m_GridCS);
    m_GridCS.SetInt(ids.ptclCnt, _ptclCnt);

    m_GridCS.SetBuffer(_kBuildGrid, ids.bufPtcl, bufIn.get());
    m_GridCS.SetBuffer(_kBuildGrid, ids.bufGridRW, _bufGrid.get());
    dispatch(m_GridCS, _kBuildGrid, _threadGrpSzPtcl, 1, 1);

    bitonicSort(*_bufGrid, *_bufBitonicTemp);

    m_GridCS.SetBuffer(_kClearGridIndices, ids.bufRangeRW, _bufGridPtclRange.get());
    dispatch(m_GridCS, _kClearGridIndices, _threadGrpSzCell, 1, 1);

    m_GridCS.SetBuffer(_kBuildGridIndices, ids.bufGrid, _bufGrid.get());
    m_GridCS.SetBuffer(_kBuildGridIndices, ids.bufRangeRW, _bufGridPtclRange.get());
    dispatch(m_GridCS, _kBuildGridIndices, _threadGrpSzPtcl, 1, 1);

    m_GridCS.SetBuffer(_kCollectAround, ids.bufRange, _bufGridPtclRange.get());
    m_GridCS.SetBuffer(_kCollectAround, ids.bufAroundRW, _bufGridPtclRangeAround.get());
    dispatch(m_GridCS, _kCollectAround, _threadGrpSzCell, 1, 1);

    m_GridCS.SetBuffer(_kRearrange, ids.bufGrid, _bufGrid.get());
    m_GridCS.SetBuffer(_kRearrange, ids.bufPtcl, bufIn.get());
    m_GridCS.SetBuffer(_kRearrange, ids.bufPtclRW, bufTemp.get());
    dispatch(m_GridCS, _kRearrange, _threadGrpSzPtcl, 1, 1);

    UsefullCS::SwapBuffer(bufIn, bufTemp);
}

void NeighborSearch::setGPUSortConstants(uint32_t level, uint32_t levelMask, uint32_t width,
                                         uint32_t height) {
    const GridIds& ids = Ids();
    m_SortCS.SetInt(ids.level, int(level));
    m_SortCS.SetInt(ids.levelMask, int(levelMask));
    m_SortCS.SetInt(ids.width, int(width));
    m_SortCS.SetInt(ids.height, int(height));
}

void NeighborSearch::bitonicSort(pf::GpuBuffer& inBuffer, pf::GpuBuffer& tempBuffer) {
    const GridIds& ids = Ids();
    const uint32_t n = uint32_t(_ptclCnt);
    constexpr uint32_t B = THREAD_SIZE_NS_BITONIC, T = THREAD_SIZE_NS_TRANSPOSE;
    const uint32_t rows = n / B;
    for (uint32_t level = 2; level <= B; level <<= 1) {
        setGPUSortConstants(level, level, rows, B);
        m_SortCS.SetBuffer(_kBitonic, ids.data, &inBuffer);
        dispatch(m_SortCS, _kBitonic, int(rows), 1, 1);
    }
    for (uint32_t level = B << 1; level <= n; level <<= 1) {
        setGPUSortConstants(level / B, (level & ~n) / B, B, rows);
        m_SortCS.SetBuffer(_kTranspose, ids.input, &inBuffer);
        m_SortCS.SetBuffer(_kTranspose, ids.data, &tempBuffer);
        dispatch(m_SortCS, _kTranspose, int(B / T), int(rows / T), 1);
        m_SortCS.SetBuffer(_kBitonic, ids.data, &tempBuffer);
        dispatch(m_SortCS, _kBitonic, int(rows), 1, 1);

        setGPUSortConstants(B, level, rows, B);
        m_SortCS.SetBuffer(_kTranspose, ids.input, &tempBuffer);
        m_SortCS.SetBuffer(_kTranspose, ids.data, &inBuffer);
        dispatch(m_SortCS, _kTranspose, int(rows / T), int(B / T), 1);
        m_SortCS.SetBuffer(_kBitonic, ids.data, &inBuffer);
        dispatch(m_SortCS, _kBitonic, int(rows), 1, 1);
    }
}
