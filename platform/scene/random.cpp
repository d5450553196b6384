#include "platform/scene/random.h"

#include <cmath>
#include <numbers>
#include <random>

namespace pf {

struct MersenneSource::Impl {
    std::mt19937 engine;
};

MersenneSource::MersenneSource(uint32_t seed) : _impl(std::make_shared<Impl>()) {
    Seed(seed);
}
void MersenneSource::Seed(uint32_t seed) {
    _impl->engine.seed(seed);
}
uint32_t MersenneSource::Next() {
    return static_cast<uint32_t>(_impl->engine());
}

namespace {
struct RandomState {
    std::shared_ptr<RandomSource> source = std::make_shared<MersenneSource>(0);
    uint32_t seed = 0;
};
RandomState& State() {
    static RandomState s;
    return s;
}

// [0, 1): 24 random bits, exactly representable in a float.
float Unit01Open() {
    return static_cast<float>(State().source->Next() >> 8) * (1.f / 16777216.f);
}
}  // namespace

void Random::SetSeed(uint32_t seed) {
    State().seed = seed;
    State().source->Seed(seed);
}

void Random::SetSource(std::shared_ptr<RandomSource> source) {
    if (source) {
        State().source = std::move(source);
    } else {
        State().source = std::make_shared<MersenneSource>(State().seed);
    }
}

void Random::Reset() {
    State().seed = 0;
    State().source = std::make_shared<MersenneSource>(0);
}

uint32_t Random::NextUInt() {
    return State().source->Next();
}

// 2^32 - 1 equally likely steps from 0 to 1, so both ends come up.
float Random::Value() {
    const double v = static_cast<double>(State().source->Next()) / 4294967295.0;
    return static_cast<float>(v);
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
    // Reject the top partial bucket so every value is equally likely.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    do {
        r = State().source->Next();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(r % span));
}

float Random::Range(float a, float b) {
    const float t = Value();
    const float v = a + (b - a) * t;
    return t >= 1.f ? b : v;
}

Vec2 Random::InsideUnitCircle() {
    // sqrt makes the radius uniform over area, not over distance.
    const float r = std::sqrt(Unit01Open());
    const float angle = 2.f * std::numbers::pi_v<float> * Unit01Open();
    return {r * std::cos(angle), r * std::sin(angle)};
}

// Shoemake's method: three uniform numbers to a uniformly distributed unit quaternion.
Quat Random::RotationUniform() {
    const float u1 = Unit01Open();
    const float u2 = 2.f * std::numbers::pi_v<float> * Unit01Open();
    const float u3 = 2.f * std::numbers::pi_v<float> * Unit01Open();
    const float a = std::sqrt(1.f - u1);
    const float b = std::sqrt(u1);
    Quat q(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3));  // w, x, y, z
    return glm::normalize(q);
}

}  // namespace pf
