// The grid program "GridCS": one thread per particle or per cell, 64 a group. Entries of
// _BufGrid are (cell, position in the sorted buffer); ranges are [first, end) pairs; the
// neighbourhood of a cell is three such pairs, rows cy-1, cy, cy+1.
@include compute_ptcl.glsl
uniform vec4 _GridStartPos;
uniform int _GridDimX;
uniform int _GridDimY;
uniform float _CellRevW;
uniform int _PtclCnt;

uint PtclLimit() { return uint(max(_PtclCnt, 0)); }

#ifdef KERNEL_BuildGridCS
layout(std430, binding = 0) readonly buffer _BufPtcl { uint src[]; };
layout(std430, binding = 1) writeonly buffer _BufGridRW { uvec2 grid[]; };
void main() {
    uint i = gl_GlobalInvocationID.x;
    uint n = min(PtclLimit(), min(PTCL_COUNT(src), uint(grid.length())));
    if (i >= n) return;
    int dimX = SafeDim(_GridDimX), dimY = SafeDim(_GridDimY);
    grid[i] = uvec2(CellOf(PTCL_VEC2(src, i, W_POS), _GridStartPos.xy, _CellRevW, dimX, dimY), i);
}
#endif

#ifdef KERNEL_ClearGridIndicesCS
layout(std430, binding = 0) writeonly buffer _BufRangeRW { uvec2 range[]; };
void main() {
    uint c = gl_GlobalInvocationID.x;
    if (c < uint(range.length())) range[c] = uvec2(0u);
}
#endif

#ifdef KERNEL_BuildGridIndicesCS
// The first and last entry of each run of equal cells write that cell's bounds: one writer each.
layout(std430, binding = 0) readonly buffer _BufGrid { uvec2 grid[]; };
layout(std430, binding = 1) buffer _BufRangeRW { uvec2 range[]; };
void main() {
    uint i = gl_GlobalInvocationID.x;
    uint n = min(PtclLimit(), uint(grid.length()));
    if (i >= n) return;
    uint c = grid[i].x;
    if (c >= uint(range.length())) return;
    if (i == 0u || grid[i - 1u].x != c) range[c].x = i;
    if (i + 1u == n || grid[i + 1u].x != c) range[c].y = i + 1u;
}
#endif

#ifdef KERNEL_CollectAroundIdxCS
// Cells of one row are consecutive in sorted order, so the three cells of a row form one range.
layout(std430, binding = 0) readonly buffer _BufRange { uvec2 range[]; };
layout(std430, binding = 1) writeonly buffer _BufAroundPtclRangeRW { uint around[]; };
void main() {
    uint c = gl_GlobalInvocationID.x;
    if (c >= uint(around.length()) / 6u) return;
    int dimX = SafeDim(_GridDimX), dimY = SafeDim(_GridDimY);
    uint realCells = uint(dimX) * uint(dimY);
    uint cellsIn = uint(range.length());
    uvec2 rows[3] = uvec2[3](uvec2(0u), uvec2(0u), uvec2(0u));
    if (c < realCells) {
        int cy = int(c / uint(dimX)), cx = int(c % uint(dimX));
        int x0 = max(cx - 1, 0), x1 = min(cx + 1, dimX - 1);
        for (int r = 0; r < 3; ++r) {
            int y = cy - 1 + r;
            if (y < 0 || y >= dimY) continue;
            uint first = 0xFFFFFFFFu, last = 0u;
            for (int x = x0; x <= x1; ++x) {
                uint idx = uint(y * dimX + x);
                if (idx >= cellsIn) continue;
                uvec2 rg = range[idx];
                if (rg.y > rg.x) {
                    first = min(first, rg.x);
                    last = max(last, rg.y);
                }
            }
            if (last > 0u) rows[r] = uvec2(first, last);
        }
    }
    for (int r = 0; r < 3; ++r) {
        around[c * 6u + uint(r) * 2u] = rows[r].x;
        around[c * 6u + uint(r) * 2u + 1u] = rows[r].y;
    }
}
#endif

#ifdef KERNEL_RearrangeParticlesCS
layout(std430, binding = 0) readonly buffer _BufGrid { uvec2 grid[]; };
layout(std430, binding = 1) readonly buffer _BufPtcl { uint src[]; };
layout(std430, binding = 2) writeonly buffer _BufPtclRW { uint dst[]; };
void main() {
    uint i = gl_GlobalInvocationID.x;
    uint n = min(PtclLimit(), min(uint(grid.length()), PTCL_COUNT(dst)));
    if (i >= n) return;
    uvec2 e = grid[i];
    if (e.y >= PTCL_COUNT(src)) return;
    PTCL_COPY(dst, i, src, e.y);
    dst[i * PTCL_WORDS + W_CELL] = e.x;
}
#endif
