#pragma once
// QuibExtensions: small stateless conversions used across the app.
//
// Index
//   1. Rectangles in other spaces   GetRectOnWorld, GetRectOnOtherLocal, WorldToLocal,
//                                   GetHeightVecOnWorld, GetRectOnScreen, viewToScreenPoint
//   2. Placement                    ResetTra, CopyFrom, MakeMat, IsFloat
//   3. Text forms                   BoolToStr01, Str01ToBool, ToStrH, ToDateH, ToStringAll
//   4. List reordering              IdxUp, IdxDown, IdxUpDn
//
// Rectangles: a rectangle object's local rect (from its pivot) is mapped corner by corner as full
// 3D points, z dropped; position = mapped minimum corner, size = mapped maximum - mapped minimum,
// with no normalisation, so a rotated or mirrored object can give a negative width or height.
// Dates are whole seconds (UTC in stored records) written "yyyy-MM-ddTHH:mm:ss".
// Main thread only (the rectangle helpers read the scene).
#include "platform/base/types.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pf {
class Material;
class Shader;
class Texture;
class Transform;
class RectTransform;
}  // namespace pf

class QuibExtensions {
public:
    using DateTime = std::chrono::sys_seconds;

    static constexpr const char* TIME_FORMAT = "yyyy-MM-ddTHH:mm:ss";

    // What GetRectOnScreen needs of a camera: the projection it draws to the screen with, its
    // world-to-camera matrix and its pixel size.
    struct ScreenCam {
        pf::Mat4 projection{1.f};
        pf::Mat4 worldToCamera{1.f};
        float pixelWidth = 0.f;
        float pixelHeight = 0.f;
    };

    // ---- 1. Rectangles ---------------------------------------------------------------------------
    // Null objects give an empty rectangle (or vector).
    static pf::Rect GetRectOnWorld(const pf::RectTransform* rt);
    static pf::Rect GetRectOnOtherLocal(const pf::RectTransform* rt, const pf::Transform* otherRt);
    static pf::Rect WorldToLocal(pf::Rect rect, const pf::Transform* rt);
    static pf::Vec2 GetHeightVecOnWorld(const pf::RectTransform* rt);
    // Pixels, origin at the top left, y down.
    static pf::Rect GetRectOnScreen(const pf::RectTransform* rt, const ScreenCam& cam);
    static pf::Vec2 viewToScreenPoint(pf::Vec2 v, const ScreenCam& cam);

    // ---- 2. Placement ----------------------------------------------------------------------------
    static void ResetTra(pf::Transform* t);
    static void ResetTra(pf::Transform* t, bool isPos, bool isRot, bool isScale);
    // Takes src's parent (keeping dest's local values), then copies the local placement.
    static void CopyFrom(pf::Transform* dest, const pf::Transform* src);
    // The same for rectangle objects; dest also goes right after src among the parent's children
    // and takes the anchors, anchored position and size offset.
    static void CopyFrom(pf::RectTransform* dest, const pf::RectTransform* src);
    // A new material of `shader`; the engine keeps no editor or save state for it. A null shader is
    // a bug of the caller: it asserts, and gives null in a release build.
    static std::shared_ptr<pf::Material> MakeMat(std::shared_ptr<pf::Shader> shader);
    // True for single-channel float textures (32- or 16-bit). None of our texture formats is one
    // today, so every texture answers false; the test is here for the code that asks.
    static bool IsFloat(const pf::Texture* rt);

    // ---- 3. Text forms ---------------------------------------------------------------------------
    static const char* BoolToStr01(bool v) { return v ? "1" : "0"; }
    static bool Str01ToBool(std::string_view s) { return s == "1"; }
    // For values of unknown type: true exactly for a string equal to "1".
    template <class O>
    static bool Str01ObjToBool(const O& o) {
        if constexpr (std::is_convertible_v<const O&, std::string_view>)
            return Str01ToBool(std::string_view(o));
        else
            return false;
    }
    static std::string ToStrH(DateTime d);
    // Exactly TIME_FORMAT with a valid date and time; MinDate() on any failure.
    static DateTime ToDateH(std::string_view str);
    static DateTime MinDate();
    template <class List>
    static std::string ToStringAll(const List& list) {
        std::ostringstream out;
        bool first = true;
        for (const auto& e : list) {
            if (!first) out << ", ";
            out << e;
            first = false;
        }
        return out.str();
    }

    // ---- 4. List reordering (the first entry equal to p moves; no wrap-around) --------------------
    template <class T, class P>
    static void IdxUp(std::vector<T>& list, const P& p) {
        auto it = std::find(list.begin(), list.end(), p);
        if (it == list.end() || it == list.begin()) return;
        std::iter_swap(it, it - 1);
    }
    template <class T, class P>
    static void IdxDown(std::vector<T>& list, const P& p) {
        auto it = std::find(list.begin(), list.end(), p);
        if (it == list.end() || it + 1 == list.end()) return;
        std::iter_swap(it, it + 1);
    }
    template <class T, class P>
    static void IdxUpDn(std::vector<T>& list, const P& p, bool isUp) {
        if (isUp)
            IdxUp(list, p);
        else
            IdxDown(list, p);
    }
};
