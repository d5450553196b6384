#pragma once
// The records the CPU writes and the compute kernels read and write: one per particle and one
// per touch impulse. Both are packed little-endian 32-bit fields, laid out exactly as the kernels
// expect (the static_asserts keep the offsets fixed); the element stride of every buffer of them
// is their size. Positions are in simulation units (origin at the screen centre, y up), velocities
// in units per second.
#include "platform/base/types.h"

#include <cstddef>
#include <cstdint>

struct CommonData {
    static constexpr int MAX_MAT_CNT = 7;  // materials a content can carry; per-material arrays have 7 entries
};

struct PtclDataStruct {
    uint32_t ptclIdx = 0;  // identity: the index at generation, carried through every sort
    int32_t cellIdx = 0;   // grid cell (written by the kernels; 0 at generation)
    pf::Vec2 pos{0.f, 0.f};
    pf::Vec2 velocity{0.f, 0.f};
    float preDensity = 0.f;                      // density of the last solver step
    pf::Vec4 quaternion{0.f, 0.f, 0.f, 1.f};     // x, y, z, w: orientation of the drawn shape
    pf::Vec4 finalCol{0.f, 0.f, 0.f, 0.f};       // r, g, b, a computed for drawing
    float size = 0.f;                            // drawn size in simulation units
    float zShift = 0.f;                          // depth offset 0..1 for the drawer
    int32_t matIdx = 0;                          // 0 .. MAX_MAT_CNT - 1
};

struct PtclTchDataStruct {
    pf::Vec2 pos{0.f, 0.f};  // centre of the impulse
    float power = 0.f;
    float rad = 0.f;
    float radSq = 0.f;
};

static_assert(sizeof(PtclDataStruct) == 72, "particle record is 72 bytes");
static_assert(offsetof(PtclDataStruct, cellIdx) == 4);
static_assert(offsetof(PtclDataStruct, pos) == 8);
static_assert(offsetof(PtclDataStruct, velocity) == 16);
static_assert(offsetof(PtclDataStruct, preDensity) == 24);
static_assert(offsetof(PtclDataStruct, quaternion) == 28);
static_assert(offsetof(PtclDataStruct, finalCol) == 44);
static_assert(offsetof(PtclDataStruct, size) == 60);
static_assert(offsetof(PtclDataStruct, zShift) == 64);
static_assert(offsetof(PtclDataStruct, matIdx) == 68);
static_assert(sizeof(PtclTchDataStruct) == 20, "touch record is 20 bytes");
static_assert(offsetof(PtclTchDataStruct, radSq) == 16);
