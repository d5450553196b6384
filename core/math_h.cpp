/*
 * Pure arithmetic on floats, vectors, angles and colours, plus random draws and a cached table of
 * short strings. Overloads funnel into a few cores: the cropping maps share Fraction and Clamp01,
 * their integer forms end in RoundToInt, and ToIntSat makes the final conversion wherever a
 * rounded value becomes an int. Colour edits split a colour into hue, saturation and luma, change
 * those, and rebuild it. No call depends on an earlier one, since the only state kept here is
 * constant once built.
 */
#include "core/math_h.h"

#include "platform/scene/random.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

namespace {

// Clamp to [0, 1]; NaN (0 / 0 from an empty range) counts as 0.
float Clamp01(float f) {
    // Negated on purpose: comparisons with NaN are false, so a plain f <= 0.f would let NaN
    // through to the return below.
    if (!(f > 0.f)) return 0.f;
    return f > 1.f ? 1.f : f;
}

// The fraction of v along [inMin, inMax]. An empty range is a step at inMin.
float Fraction(float v, float inMin, float inMax) {
    if (inMax == inMin) return v >= inMin ? 1.f : 0.f;
    // A reversed range works because both differences change sign: v = 8 in 10..0 gives -2 / -10 =
    // 0.2.
    return (v - inMin) / (inMax - inMin);
}

}  // namespace

// ---- 1. Range mapping --------------------------------------------------------------------------

float MathH::LerpWithCrop(float v, float inMin, float inMax, float outMin, float outMax) {
    // Cropping acts on the fraction, not the output, so outMin may exceed outMax. With v = 25,
    // 10..20 onto 100..200, the fraction 1.5 becomes 1 and the result is 200.
    return (outMax - outMin) * Clamp01(Fraction(v, inMin, inMax)) + outMin;
}

MathH::Vec3 MathH::LerpWithCrop(float v, float inMin, float inMax, Vec3 outMin, Vec3 outMax) {
    return (outMax - outMin) * Clamp01(Fraction(v, inMin, inMax)) + outMin;
}

int MathH::LerpWithCrop(int v, int inMin, int inMax, int outMin, int outMax) {
    // The casts select the float overload; with int arguments this would call itself without end.
    // Mapping 1 from 0..2 onto 0..5 gives 2.5, rounded to 3.
    return RoundToInt(LerpWithCrop(static_cast<float>(v), static_cast<float>(inMin),
                                   static_cast<float>(inMax), static_cast<float>(outMin),
                                   static_cast<float>(outMax)));
}

int MathH::LerpWithCrop(float v, float inMin, float inMax, int outMin, int outMax) {
    // outMin and outMax must be cast here, or overload resolution would pick this same function
    // again.
    return RoundToInt(LerpWithCrop(v, inMin, inMax, static_cast<float>(outMin), static_cast<float>(outMax)));
}

float MathH::LerpNonCrop(float v, float inMin, float inMax, float outMin, float outMax) {
    if (inMax == inMin) return outMin;
    // The fraction may leave 0..1, so the line is extended: v = 15 from 0..10 onto 0..100 gives
    // 150.
    return (v - inMin) / (inMax - inMin) * (outMax - outMin) + outMin;
}

// ---- 2. Rounding -------------------------------------------------------------------------------

namespace {

// Saturating conversion: float-to-int overflow is undefined behaviour.
int ToIntSat(double f) {
    // NaN has to be caught first, because it fails both range tests below and would reach the
    // cast.
    if (std::isnan(f)) return 0;
    if (f >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (f <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

}  // namespace

int MathH::RoundToInt(float v) {
    return ToIntSat(std::floor(v + 0.5f));
}
int MathH::RoundToInt(double v) {
    return ToIntSat(std::floor(v + 0.5));
}
float MathH::Round(float v) {
    // Stays in float, so unlike RoundToInt it does not saturate at the int limits.
    return std::floor(v + 0.5f);
}

// Scales by 10^n, rounds to an int and scales back: 1.237 with n = 2 goes 123.7, 124, 1.24. The
// scaled value has to fit an int or it saturates, so n = 2 covers magnitudes up to about 21
// million. A negative n rounds to tens, hundreds and so on.
float MathH::RoundNDmal(float v, int n) {
    const double p = std::pow(10.0, n);
    return static_cast<float>(RoundToInt(p * static_cast<double>(v)) / p);
}

MathH::Vec3 MathH::RoundNDmal(Vec3 v, int n) {
    return {RoundNDmal(v.x, n), RoundNDmal(v.y, n), RoundNDmal(v.z, n)};
}

MathH::Vec2 MathH::RoundNDecimalPlace(Vec2 v, int n) {
    return {RoundNDmal(v.x, n), RoundNDmal(v.y, n)};
}

float MathH::RoundMinUnit(float v, float unit) {
    // A zero unit means no grid, and returning early avoids the division. Otherwise 7.3 with unit
    // 0.25 becomes 29.2, then 29, then 7.25.
    if (unit == 0.f) return v;
    return static_cast<float>(RoundToInt(v / unit)) * unit;
}

int MathH::BeDivisible(int val, int divVal) {
    if (divVal <= 0) return val;
    // Divides in float because integer division would drop the fraction that ceil needs: 10 and 4
    // give 2.5, 3, then 12. Negative values also move up, so -10 gives -8.
    return divVal * ToIntSat(std::ceil(static_cast<float>(val) / static_cast<float>(divVal)));
}

int MathH::Even(int v) {
    if (v == std::numeric_limits<int>::max()) return v - 1;  // the only odd value without room above
    // The remainder takes the sign of v, so 3 becomes 4 and -3 becomes -4.
    return v + v % 2;
}

float MathH::UnderDecimal(float v) {
    // floor goes down for negatives too, so the result is not a mirrored fraction: -1.25 gives
    // 0.75.
    return v - std::floor(v);
}
MathH::Vec2 MathH::UnderDecimal(Vec2 v) {
    return {UnderDecimal(v.x), UnderDecimal(v.y)};
}

int MathH::Digit(int num) {
    // Widened before taking the absolute value, since the magnitude of the smallest int does not
    // fit an int.
    long long n = std::llabs(static_cast<long long>(num));
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

int MathH::ClampLoopIdx(int idx, int elementCnt) {
    if (elementCnt == 0) return idx;
    int r = idx % elementCnt;
    // The remainder of a negative idx is negative or zero, so one addition brings it into range:
    // -1 with 5 elements gives -1, then 4.
    if (r < 0) r += elementCnt;
    return r;
}

// ---- 3. Comparisons ----------------------------------------------------------------------------

bool MathH::EqAlmost(float a, float b, float th) {
    // The comparison is strict, so a th of 0 matches nothing, not even two identical values.
    return std::fabs(a - b) < th;
}
bool MathH::EqAlmost(Vec2 a, Vec2 b, float th) {
    return EqAlmost(a.x, b.x, th) && EqAlmost(a.y, b.y, th);
}
bool MathH::EqAlmost(Vec3 a, Vec3 b, float th) {
    return EqAlmost(a.x, b.x, th) && EqAlmost(a.y, b.y, th) && EqAlmost(a.z, b.z, th);
}
bool MathH::EqAlmostZero(Vec2 v, float th) {
    return std::fabs(v.x) < th && std::fabs(v.y) < th;
}

bool MathH::FltEq(float a, float b) {
    // denorm_min is the smallest positive float, so only a difference of exactly zero passes. Use
    // EqAlmost where a tolerance is wanted.
    constexpr float eps = std::numeric_limits<float>::denorm_min();
    const float d = a - b;
    return d > -eps && d < eps;
}
bool MathH::FltNotEq(float a, float b) {
    return !FltEq(a, b);
}

float MathH::Min3(float a, float b, float c) {
    return std::min(std::min(a, b), c);
}
float MathH::Max3(float a, float b, float c) {
    return std::max(std::max(a, b), c);
}

// ---- 4. Vector edits and measures --------------------------------------------------------------

MathH::Vec2 MathH::swapXY(Vec2 v) {
    return {v.y, v.x};
}
MathH::Vec2 MathH::MulVecAxis(Vec2 a, Vec2 b) {
    return a * b;
}
MathH::Vec3 MathH::MulVecAxis(Vec3 a, Vec3 b) {
    return a * b;
}
MathH::Vec3 MathH::MulVecAxis(Vec3 a, float x, float y, float z) {
    return {a.x * x, a.y * y, a.z * z};
}
MathH::Vec3 MathH::DivVecAxis(Vec3 a, Vec3 b) {
    return a / b;
}
MathH::Vec3 MathH::Abs(Vec3 v) {
    return glm::abs(v);
}
MathH::Vec2 MathH::Abs(Vec2 v) {
    return glm::abs(v);
}
MathH::Vec3 MathH::modVY(Vec3 a, float mulY, float addY) {
    return {a.x, a.y * mulY + addY, a.z};
}
MathH::Vec3 MathH::addVY(Vec3 a, float addY) {
    return {a.x, a.y + addY, a.z};
}
MathH::Vec3 MathH::mulVZ(Vec3 v, float mul) {
    return {v.x, v.y, v.z * mul};
}
MathH::Vec3 MathH::invVZ(Vec3 v) {
    return {v.x, v.y, -v.z};
}
MathH::Vec3 MathH::replaceVY(Vec3 a, float y) {
    return {a.x, y, a.z};
}
MathH::Vec2 MathH::replaceVY(Vec2 a, float y) {
    return {a.x, y};
}
MathH::Vec2 MathH::replaceVX(Vec2 a, float x) {
    return {x, a.y};
}
MathH::Vec2 MathH::replaceVY(Vec2 a, Vec2 b) {
    return {a.x, b.y};
}
MathH::Vec2 MathH::replaceVX(Vec2 a, Vec2 b) {
    return {b.x, a.y};
}

MathH::Vec2 MathH::addV(Vec2 v, int idx, float add) {
    if (idx == 0)
        v.x += add;
    else if (idx == 1)
        v.y += add;
    return v;
}

MathH::Vec2 MathH::replaceV(Vec2 v, int idx, float value) {
    if (idx == 0)
        v.x = value;
    else if (idx == 1)
        v.y = value;
    return v;
}

float MathH::dist2D(Vec3 a, Vec3 b) {
    return std::sqrt(sqrDist2D(a, b));
}
// Leaves out the square root, so compare it with a squared distance: (3, 9, 4) to the origin gives
// 25, while dist2D gives 5.
float MathH::sqrDist2D(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

float MathH::Inv(float a) {
    // Only an exact zero is replaced; tiny values still give large results, so 1000 is not an
    // upper limit: 0.0001 gives about 10000.
    return a == 0.f ? 1000.f : 1.f / a;
}
MathH::Vec3 MathH::Inv(Vec3 a) {
    return {Inv(a.x), Inv(a.y), Inv(a.z)};
}
MathH::Vec3 MathH::Inv(Vec3 a, bool isX, bool isY, bool isZ) {
    return {isX ? Inv(a.x) : a.x, isY ? Inv(a.y) : a.y, isZ ? Inv(a.z) : a.z};
}

MathH::Mat4 MathH::matrix4x4Lerp(const Mat4& a, const Mat4& b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    Mat4 r;
    // Blends element by element, one column per pass, so the midpoint of two rotations is in
    // general not a pure rotation.
    for (int c = 0; c < 4; ++c) r[c] = a[c] + (b[c] - a[c]) * t;
    return r;
}

// ---- 5. Angles ---------------------------------------------------------------------------------

float MathH::DegToRad(float deg) {
    return deg * 0.017453292f;
}
float MathH::RadToDeg(float rad) {
    return rad * 57.295776f;
}

// Shifts by at most one turn, so the result lies in (-180, 180] only for inputs in (-540, 540].
// -180 itself maps to 180.
float MathH::clampAngle180(float a) {
    if (a <= -180.f) return a + 360.f;
    if (a > 180.f) return a - 360.f;
    return a;
}

float MathH::CropRad0to2PI(float r) {
    constexpr float twoPi = 6.2831855f;
    float m = std::fmod(r, twoPi);
    // fmod keeps the sign of r, so negative input needs one turn added: -1 gives about 5.283.
    if (r < 0.f) m += twoPi;
    return m;
}

MathH::Quat MathH::LookAt2D(Vec2 p) {
    // atan2 measures from the +x axis, and subtracting 90 makes +y the zero: p = (0, 1) gives 0
    // degrees and (1, 0) gives -90. A zero p also gives -90.
    const float deg = RadToDeg(std::atan2(p.y, p.x)) - 90.f;
    return glm::angleAxis(DegToRad(deg), Vec3(0.f, 0.f, 1.f));
}

// ---- 6. Random ---------------------------------------------------------------------------------

int MathH::RndByte() {
    return pf::Random::Range(0, 255);
}

std::vector<uint8_t> MathH::RndByteAry(int cnt) {
    // A negative cnt is raised to 0 first; cast directly to size_t it would ask for an enormous
    // array.
    std::vector<uint8_t> out(static_cast<size_t>(std::max(cnt, 0)));
    const auto seed =
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // The generator takes a 32-bit seed, so the high half of the clock count is folded into the
    // low half. Calls that read the same count return the same bytes.
    std::mt19937 gen(static_cast<uint32_t>(seed ^ (seed >> 32)));
    std::uniform_int_distribution<int> dist(0, 255);
    for (auto& b : out) b = static_cast<uint8_t>(dist(gen));
    return out;
}

// The axes are drawn independently, giving a point in a square rather than a unit direction.
MathH::Vec2 MathH::RandomV2() {
    const float x = pf::Random::Range(-1.f, 1.f);
    const float y = pf::Random::Range(-1.f, 1.f);
    return {x, y};
}

MathH::Quat MathH::makeRandomQ() {
    const float x = pf::Random::Value(), y = pf::Random::Value(), z = pf::Random::Value(),
                w = pf::Random::Value();
    const float len = std::sqrt(x * x + y * y + z * z + w * w);
    if (len == 0.f) return Quat(1.f, 0.f, 0.f, 0.f);  // all four drew 0: no direction to normalise
    // Dividing by the length makes a unit quaternion; the constructor takes w first.
    return Quat(w / len, x / len, y / len, z / len);
}

// ---- 7. Colour ---------------------------------------------------------------------------------

MathH::Vec3 MathH::RGBtoHSY(Rgba c) {
    const float y = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    // u is red minus luma and v is blue minus luma, with the terms collected. Pure red gives y =
    // 0.3, u = 0.7, v = -0.3; for greys both differences vanish, leaving no saturation.
    const float u = 0.7f * c.r - 0.59f * c.g - 0.11f * c.b;
    const float v = -0.3f * c.r - 0.59f * c.g + 0.89f * c.b;
    return {std::atan2(u, v), std::sqrt(u * u + v * v), y};
}

MathH::Rgba MathH::HSYtoRGB(Vec3 hsy) {
    const float h = hsy.x, s = hsy.y, y = hsy.z;
    const float su = s * std::sin(h), sv = s * std::cos(h);
    // Green is solved from the luma equation, so its factors are 0.3 / 0.59 and 0.11 / 0.59.
    // Channels are not clamped and may leave 0..1.
    return {y + su, y - 0.50847465f * su - 0.18644069f * sv, y + sv, 1.f};
}

MathH::Rgba MathH::HueAndSat(Rgba rgb, float hue, float sat) {
    const Vec3 hsy = RGBtoHSY(rgb);
    // The shifted hue needs no wrapping because it only feeds sin and cos. Luma is kept, and alpha
    // comes back as 1.
    return HSYtoRGB({hsy.x + hue, hsy.y * sat, hsy.z});
}

MathH::Rgba MathH::ColNormalize(Rgba c) {
    return glm::clamp(c, Rgba(0.f), Rgba(1.f));
}

namespace {

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Only a is folded to lower case, so b must already be lower case.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

struct NamedColor {
    std::string_view name;
    uint32_t rgb;
};

// Names must be in lower case for EqualsNoCase to match, and the array size has to follow the
// number of entries.
constexpr std::array<NamedColor, 23> kNamedColors{{
    {"red", 0xff0000},       {"cyan", 0x00ffff},   {"blue", 0x0000ff},    {"darkblue", 0x00008b},
    {"lightblue", 0xadd8e6}, {"purple", 0x800080}, {"yellow", 0xffff00},  {"lime", 0x00ff00},
    {"fuchsia", 0xff00ff},   {"white", 0xffffff},  {"silver", 0xc0c0c0},  {"grey", 0x808080},
    {"gray", 0x808080},      {"black", 0x000000},  {"orange", 0xffa500},  {"brown", 0xa52a2a},
    {"maroon", 0x800000},    {"green", 0x008000},  {"olive", 0x808000},   {"navy", 0x000080},
    {"teal", 0x008080},      {"aqua", 0x00ffff},   {"magenta", 0xff00ff},
}};

}  // namespace

bool MathH::TryParseHtmlColor(std::string_view text, Rgba& out) {
    if (text.empty()) return false;
    if (text[0] != '#') {
        for (const NamedColor& c : kNamedColors) {
            if (EqualsNoCase(text, c.name)) {
                out = {((c.rgb >> 16) & 0xff) / 255.f, ((c.rgb >> 8) & 0xff) / 255.f, (c.rgb & 0xff) / 255.f,
                       1.f};
                return true;
            }
        }
        return false;
    }
    const std::string_view hex = text.substr(1);
    const size_t n = hex.size();
    // Also keeps the loop below within the eight slots of d.
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    std::array<int, 8> d{};
    for (size_t i = 0; i < n; ++i) {
        d[i] = HexDigit(hex[i]);
        if (d[i] < 0) return false;
    }
    std::array<int, 4> ch{0, 0, 0, 255};
    const bool shortForm = n <= 4;
    const size_t count = shortForm ? n : n / 2;
    // Multiplying by 17 repeats a digit, so "8" becomes 0x88 = 136; a pair such as "80" gives 8 *
    // 16 + 0 = 128. Without alpha digits ch[3] stays 255.
    for (size_t i = 0; i < count; ++i) ch[i] = shortForm ? d[i] * 17 : d[2 * i] * 16 + d[2 * i + 1];
    out = {ch[0] / 255.f, ch[1] / 255.f, ch[2] / 255.f, ch[3] / 255.f};
    return true;
}

MathH::Rgba MathH::HexColor(std::string_view text) {
    Rgba c(1.f, 0.f, 1.f, 1.f);
    // The result can be ignored because a failed parse leaves c at its preset.
    TryParseHtmlColor(text, c);
    return c;
}

// ---- 8. Strings --------------------------------------------------------------------------------

const std::string& MathH::IntFixStr(int v) {
    // Built once and kept until the program ends, so callers may hold the returned reference. Slot
    // 210 is the shared overflow text, which the clamp below selects for 500, say.
    static const std::array<std::string, 211> intToString = [] {
        std::array<std::string, 211> a;
        for (int i = 0; i < 210; ++i) a[static_cast<size_t>(i)] = std::to_string(i);
        a[210] = "---";
        return a;
    }();
    return intToString[static_cast<size_t>(std::clamp(v, 0, 210))];
}
