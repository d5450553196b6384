#pragma once
// Random numbers from an injectable source. The default source is std::mt19937 (its output is
// fixed by the C++ standard); the distributions below are our own arithmetic, so a seed gives
// the same sequence with every standard library.
//   Value()             float in [0, 1], both ends reachable
//   Range(int a, int b) int in [a, b), unbiased; a when b <= a
//   Range(float a, b)   float between a and b, both ends reachable
//   InsideUnitCircle()  point uniform in the unit disc
//   RotationUniform()   unit quaternion uniform over rotations
// Threading: main thread only.
#include <cstdint>
#include <memory>

#include "platform/base/types.h"

namespace pf {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Seed(uint32_t seed) = 0;
    virtual uint32_t Next() = 0;  // uniform over all 32-bit values
};

class MersenneSource final : public RandomSource {
public:
    explicit MersenneSource(uint32_t seed = 0);
    void Seed(uint32_t seed) override;
    uint32_t Next() override;

private:
    struct Impl;
    std::shared_ptr<Impl> _impl;
};

class Random {
public:
    static void SetSeed(uint32_t seed);
    // nullptr restores the default source (seeded with the last seed).
    static void SetSource(std::shared_ptr<RandomSource> source);

    static float Value();
    static int Range(int a, int b);
    static float Range(float a, float b);
    static Vec2 InsideUnitCircle();
    static Quat RotationUniform();
    static uint32_t NextUInt();

    static void Reset();  // default source, seed 0
};

}  // namespace pf
