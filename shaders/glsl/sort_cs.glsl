// The sort program "SortCS": a block bitonic sort of (cell, ptcl) entries in ascending order,
// compared as one key (cell major, ptcl minor), so the result does not depend on how the work
// is split. "BitonicSort" runs the merge steps of one level inside a block of 256 entries held
// in group-shared memory; "MatrixTranspose" turns the entries, seen as a _Width x _Height
// matrix, one 16 x 16 tile a group, so the steps for longer distances run inside blocks too.
uniform int _Level;
uniform int _LevelMask;
uniform int _Width;
uniform int _Height;

#ifdef KERNEL_BitonicSort
layout(std430, binding = 0) buffer Data { uvec2 data[]; };
// Two copies of the block: each merge step reads one and writes the other, so a step needs a
// single barrier.
shared uvec2 s_block[2][256];

bool KeyLess(uvec2 a, uvec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

void main() {
    uint t = gl_LocalInvocationID.x;
    uint count = uint(data.length());
    uint base = gl_WorkGroupID.x * 256u;
    if (base >= count) return;  // the whole group leaves together
    uint n = min(256u, count - base);
    if (t < n) s_block[0][t] = data[base + t];
    memoryBarrierShared();
    barrier();
    uint levelMask = uint(_LevelMask);
    bool down = (levelMask & (base + t)) != 0u;
    int from = 0;
    for (uint j = min(uint(_Level), 256u) >> 1; j > 0u; j >>= 1) {
        // The lower of a pair keeps the minimum unless its direction bit is set, the upper the
        // maximum; a pair whose partner lies past the buffer's end is left alone.
        uint partner = t ^ j;
        if (t < n) {
            uvec2 mine = s_block[from][t];
            uvec2 result = mine;
            if (partner < n) {
                uvec2 other = s_block[from][partner];
                bool lower = (t & j) == 0u;
                uvec2 mn = KeyLess(mine, other) ? mine : other;
                uvec2 mx = KeyLess(mine, other) ? other : mine;
                result = lower != down ? mn : mx;
            }
            s_block[1 - from][t] = result;
        }
        from = 1 - from;
        memoryBarrierShared();
        barrier();
    }
    if (t < n) data[base + t] = s_block[from][t];
}
#endif

#ifdef KERNEL_MatrixTranspose
// Input is read as rows of _Width entries, Data written as rows of _Height entries:
// Data[r * height + c] = Input[c * width + r].
layout(std430, binding = 0) readonly buffer Input { uvec2 src[]; };
layout(std430, binding = 1) writeonly buffer Data { uvec2 dst[]; };
shared uvec2 s_tile[16][16];
void main() {
    uint width = uint(_Width), height = uint(_Height);
    uint inCount = uint(src.length()), outCount = uint(dst.length());
    uint r0 = gl_WorkGroupID.x * 16u, c0 = gl_WorkGroupID.y * 16u;
    uint lx = gl_LocalInvocationID.x, ly = gl_LocalInvocationID.y;
    // Loaded along the source's rows, written along the destination's.
    uint from = (c0 + ly) * width + r0 + lx;
    if (from < inCount) s_tile[ly][lx] = src[from];
    memoryBarrierShared();
    barrier();
    uint r = r0 + ly, c = c0 + lx;
    uint read = c * width + r, to = r * height + c;
    if (read < inCount && to < outCount) dst[to] = s_tile[lx][ly];
}
#endif
