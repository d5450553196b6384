// Included by the compute kernels: the particle record and the grid layout, as the CPU side
// lays them out (fluid/ptcl_data.h, shaders/cpu/grid_layout.h).
//
// A particle record is 18 32-bit words (72 bytes). Its vec4 members are not 16-byte aligned, so
// storage blocks hold records as plain words and these macros pick fields out of them.
const uint PTCL_WORDS = 18u;
const uint W_IDX = 0u, W_CELL = 1u, W_POS = 2u, W_VEL = 4u, W_DENSITY = 6u, W_QUAT = 7u, W_COL = 11u,
           W_SIZE = 15u, W_ZSHIFT = 16u, W_MAT = 17u;
#define PTCL_COUNT(buf) (uint(buf.length()) / PTCL_WORDS)
#define PTCL_FLOAT(buf, i, w) uintBitsToFloat(buf[(i) * PTCL_WORDS + (w)])
#define PTCL_VEC2(buf, i, w) vec2(PTCL_FLOAT(buf, i, w), PTCL_FLOAT(buf, i, (w) + 1u))
#define PTCL_VEC4(buf, i, w) \
    vec4(PTCL_FLOAT(buf, i, w), PTCL_FLOAT(buf, i, (w) + 1u), PTCL_FLOAT(buf, i, (w) + 2u), PTCL_FLOAT(buf, i, (w) + 3u))
#define PTCL_SET_FLOAT(buf, i, w, v) buf[(i) * PTCL_WORDS + (w)] = floatBitsToUint(v)
#define PTCL_SET_VEC2(buf, i, w, v) \
    PTCL_SET_FLOAT(buf, i, w, (v).x);  \
    PTCL_SET_FLOAT(buf, i, (w) + 1u, (v).y)
#define PTCL_COPY(dst, di, src, si)                                                              \
    for (uint w_ = 0u; w_ < PTCL_WORDS; ++w_) dst[(di) * PTCL_WORDS + w_] = src[(si) * PTCL_WORDS + w_]

// A bit test rather than isnan/isinf, which a compiler may assume away.
bool IsFinite(float v) { return (floatBitsToUint(v) & 0x7fffffffu) < 0x7f800000u; }

// Cells are numbered row-major from the grid's minimum corner (-_GridStartPos); positions
// outside fall into the border cells and NaN into cell 0.
int CellCoord(float p, float startHalf, float cellRev, int dim) {
    float f = (p + startHalf) * cellRev;
    float hi = float(dim - 1);
    f = f > 0.0 ? f : 0.0;
    f = f < hi ? f : hi;
    return int(f);
}

uint CellOf(vec2 pos, vec2 startHalf, float cellRev, int dimX, int dimY) {
    return uint(CellCoord(pos.y, startHalf.y, cellRev, dimY) * dimX + CellCoord(pos.x, startHalf.x, cellRev, dimX));
}

// A zero or negative grid dimension acts as 1.
int SafeDim(int d) { return d > 0 ? d : 1; }
