#pragma once
// MathH: the app's small numeric helpers. Static and pure, except the random helpers (which draw
// from the engine's seeded random source, or for RndByteAry from a fresh time-seeded generator)
// and the table of short decimal strings behind IntFixStr, built on first use.
//
// Index
//   1. Range mapping          LerpWithCrop, LerpNonCrop
//   2. Rounding               RoundToInt, Round, RoundNDmal, RoundMinUnit, BeDivisible, Even, ...
//   3. Comparisons            EqAlmost, EqAlmostZero, FltEq, Min3, Max3
//   4. Vector edits           swapXY, MulVecAxis, modVY, replaceVY, dist2D, Inv, matrix4x4Lerp, ...
//   5. Angles                 DegToRad, clampAngle180, CropRad0to2PI, LookAt2D
//   6. Random                 RndByte, RndByteAry, RandomV2, makeRandomQ
//   7. Colour                 RGBtoHSY, HSYtoRGB, HueAndSat, ColNormalize, HexColor
//   8. Strings                IntFixStr
//
// Rounding always sends ties up, towards positive infinity: 2.5 -> 3, -2.5 -> -2.
// Angles are in degrees unless the name says radians; colours are 0..1 RGBA.
#include "platform/base/types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class MathH {
public:
    using Vec2 = pf::Vec2;
    using Vec3 = pf::Vec3;
    using Rgba = pf::Rgba;
    using Quat = pf::Quat;
    using Mat4 = pf::Mat4;

    // ---- 1. Range mapping ----------------------------------------------------------------------
    // (outMax - outMin) * clamp01((v - inMin) / (inMax - inMin)) + outMin. A reversed input range
    // works; an empty one (inMin == inMax) gives outMax at or above inMin and outMin below it.
    static float LerpWithCrop(float v, float inMin, float inMax, float outMin, float outMax);
    static Vec3 LerpWithCrop(float v, float inMin, float inMax, Vec3 outMin, Vec3 outMax);
    static int LerpWithCrop(int v, int inMin, int inMax, int outMin, int outMax);
    static int LerpWithCrop(float v, float inMin, float inMax, int outMin, int outMax);
    // Not clamped; an empty input range gives outMin.
    static float LerpNonCrop(float v, float inMin, float inMax, float outMin, float outMax);

    // ---- 2. Rounding ---------------------------------------------------------------------------
    static int RoundToInt(float v);
    static int RoundToInt(double v);
    static float Round(float v);
    static float RoundNDmal(float v, int n = 2);
    static Vec3 RoundNDmal(Vec3 v, int n = 2);
    static Vec2 RoundNDecimalPlace(Vec2 v, int n = 2);
    static float RoundMinUnit(float v, float unit);
    // val rounded up to a multiple of divVal; val itself when divVal is not positive.
    static int BeDivisible(int val, int divVal);
    // Odd values move away from zero to the next even value.
    static int Even(int v);
    static float UnderDecimal(float v);
    static Vec2 UnderDecimal(Vec2 v);
    // Decimal digits of |num|; 1 for 0.
    static int Digit(int num);
    static int ClampLoopIdx(int idx, int elementCnt);

    // ---- 3. Comparisons ------------------------------------------------------------------------
    static constexpr float EQ_TH = 0.00001f;
    static bool EqAlmost(float a, float b, float th = EQ_TH);
    static bool EqAlmost(Vec2 a, Vec2 b, float th = EQ_TH);
    static bool EqAlmost(Vec3 a, Vec3 b, float th = EQ_TH);
    static bool EqAlmostZero(Vec2 v, float th = EQ_TH);
    static bool FltEq(float a, float b);
    static bool FltNotEq(float a, float b);
    static float Min3(float a, float b, float c);
    static float Max3(float a, float b, float c);

    // ---- 4. Vector edits and measures ----------------------------------------------------------
    static Vec2 swapXY(Vec2 v);
    static Vec2 MulVecAxis(Vec2 a, Vec2 b);
    static Vec3 MulVecAxis(Vec3 a, Vec3 b);
    static Vec3 MulVecAxis(Vec3 a, float x, float y, float z);
    static Vec3 DivVecAxis(Vec3 a, Vec3 b);
    static Vec3 Abs(Vec3 v);
    static Vec2 Abs(Vec2 v);
    static Vec3 modVY(Vec3 a, float mulY = 1, float addY = 0);
    static Vec3 addVY(Vec3 a, float addY);
    static Vec3 mulVZ(Vec3 v, float mul);
    static Vec3 invVZ(Vec3 v);
    static Vec3 replaceVY(Vec3 a, float y);
    static Vec2 replaceVY(Vec2 a, float y);
    static Vec2 replaceVX(Vec2 a, float x);
    static Vec2 replaceVY(Vec2 a, Vec2 b);
    static Vec2 replaceVX(Vec2 a, Vec2 b);
    // Component idx (0 = x, 1 = y); any other idx leaves v unchanged.
    static Vec2 addV(Vec2 v, int idx, float add);
    static Vec2 replaceV(Vec2 v, int idx, float value);
    // In the x-z plane; y is ignored.
    static float dist2D(Vec3 a, Vec3 b);
    static float sqrDist2D(Vec3 a, Vec3 b);
    // 1 / a, or 1000 for 0.
    static float Inv(float a);
    static Vec3 Inv(Vec3 a);
    static Vec3 Inv(Vec3 a, bool isX, bool isY, bool isZ);
    static Mat4 matrix4x4Lerp(const Mat4& a, const Mat4& b, float t);

    // ---- 5. Angles -----------------------------------------------------------------------------
    static float DegToRad(float deg);
    static float RadToDeg(float rad);
    static float clampAngle180(float a);
    static float CropRad0to2PI(float r);
    // Rotation about the view axis that turns "up" towards p.
    static Quat LookAt2D(Vec2 p);

    // ---- 6. Random -----------------------------------------------------------------------------
    static int RndByte();  // 0 ... 254
    static std::vector<uint8_t> RndByteAry(int cnt);
    static Vec2 RandomV2();
    static Quat makeRandomQ();

    // ---- 7. Colour -----------------------------------------------------------------------------
    // (hue in radians, saturation, luma); alpha is ignored.
    static Vec3 RGBtoHSY(Rgba rgb);
    static Rgba HSYtoRGB(Vec3 hsy);
    static Rgba HueAndSat(Rgba rgb, float hue, float sat);
    static Rgba ColNormalize(Rgba c);
    // "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a colour name; magenta when it does not parse.
    static Rgba HexColor(std::string_view text);
    // The parser behind HexColor; false (and `out` untouched) when the text does not parse.
    static bool TryParseHtmlColor(std::string_view text, Rgba& out);

    // ---- 8. Strings ----------------------------------------------------------------------------
    // "0" ... "209" for 0 ... 209, "---" from 210 up, "0" for negatives. No allocation.
    static const std::string& IntFixStr(int v);
};
