#pragma once
// One selectable look of the fluid: matcap, up to MAX_MAT_CNT particle materials with their tints,
// density colours and sizes, the placement pattern, shape, blending, glare, background colour and
// post-processing values. A plain authored record (loaded from assets/contents/); the four
// per-material arrays are not authored but filled by Preparation when the content is selected.
//
// Invariants: the per-material arrays always have MAX_MAT_CNT entries and MatCnt() never exceeds
// MAX_MAT_CNT, so a record authored with more materials uses its first seven. Textures are
// referenced by resource name; the renderer (or the fluid's default matcap) resolves them.
// Main thread only.
#include "platform/base/types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pf {
struct PostProfile;
class Camera;
}  // namespace pf

// The number of materials a content can carry; the per-material arrays handed to the kernels
// always have this many entries.
inline constexpr int CONT_MAX_MAT_CNT = 7;

class ContSetting {
public:
    enum class GenType : int32_t { Div = 0, Mix = 1, Gra = 2 };
    enum class PtclShape : int32_t { Pentagon = 0, Star = 1 };
    // How the fluid is drawn: separate beads, one continuous liquid surface, or the surface with
    // the beads on it as sparkle.
    enum class DrawMode : int32_t { Beads = 0, Surface = 1, Both = 2 };

    struct PtclMat {
        pf::Vec3 m_TexShiftAndScale{0.f, 0.f, 1.f};
        float m_ReflectionPw = 10.f;
        pf::Rgba m_ReflectionAdd{0.f, 0.f, 0.f, 1.f};
        pf::Rgba m_ReflectionTint{1.f, 1.f, 1.f, 1.f};
        float m_SizeMin = 0.0525f;
        float m_SizeMax = 0.225f;
        float m_SizePow = 3.f;
        float m_SizeGlareCoef = 1.f;
        pf::Rgba m_DensityColor{1.f, 1.f, 1.f, 1.f};
        float m_DensityColorPw = 1.f;
        int32_t m_GenRate = 1;
    };
    using PtclMatList = std::vector<PtclMat>;
    using Vec4Ary = std::array<pf::Vec4, CONT_MAX_MAT_CNT>;

    const std::string& ID() const { return _guid; }
    void SetID(std::string id) { _guid = std::move(id); }

    // Materials in use: min(m_UseMatCnt, entries of m_MatList), and never more than seven.
    int MatCnt() const;
    // Materials the fluid is made of: MatCnt(), but at least one. A record without materials (or
    // with m_UseMatCnt 0) still makes fluid, of MatOrDefault(0).
    int FluidMatCnt() const;
    // Material k of the list, or a default material where the list has none.
    const PtclMat& MatOrDefault(int k) const;

    // Applies the look-wide values to the post-processing profile and the camera (either may be
    // null; a missing effect is skipped) and fills the four per-material arrays.
    void Preparation(pf::PostProfile* profile, pf::Camera* camera);

    // The user picked this content: select it, refill the box and hold the quality checks.
    void Selected();

    std::string m_PtclTex;   // matcap texture, by resource name ("" = the default matcap)
    std::string m_ThumbImg;  // thumbnail image, by resource name
    pf::Rgba m_BGColor{0.5f, 0.5f, 0.5f, 1.f};
    int32_t m_UseMatCnt = 1;
    PtclMatList m_MatList;
    float m_SizeMinCoef = 1.f;
    float m_SizeMaxCoef = 1.f;
    float m_Density = 1.f;
    bool m_BlendAdd = false;
    GenType m_GenType = GenType::Div;
    float m_GenRate = 0.5f;
    PtclShape m_PtclShape = PtclShape::Pentagon;
    float m_RotSpeed = 1.f;
    float m_ZShift = 0.f;
    float m_MotionBlur = 1.f;
    bool m_UseGlare = true;
    float m_GlarePw = 0.02f;
    float m_GlareSz = 2.f;
    float m_NormalBlur = 0.f;
    float m_BloomThreshold = 0.53f;
    float m_BloomIntensity = 6.29f;
    float m_BloomScatter = 0.514f;
    float m_Vignette = 0.41f;
    pf::Rgba m_VignetteColor{0.f, 0.f, 0.f, 1.f};
    float m_Exposure = 0.f;
    float m_Contrast = 0.f;
    float m_HueShift = 0.f;
    float m_Saturation = 0.f;
    // The wake, the trail that fast beads leave and that fades over game time: its strength (0:
    // none), its colour (alpha: how much of it replaces the beads' own hue), the seconds it takes
    // to fade to about a third, and the size of a bead's splat in bead radii.
    float m_WakePw = 0.8f;
    pf::Rgba m_WakeColor{1.f, 1.f, 1.f, 0.f};
    float m_WakeTime = 0.6f;
    float m_WakeSz = 2.5f;
    // The liquid surface (m_DrawMode Surface or Both): the size of each bead's share of the
    // liquid in bead radii, the surface's opacity, and its own colour (alpha: how much of it
    // replaces the beads' colour).
    DrawMode m_DrawMode = DrawMode::Beads;
    float m_SurfaceSz = 4.f;
    // Grains across a bead (0: a smooth bead): a bead drawn as a patch of fine grains, for sand.
    float m_GrainPerBead = 0.f;
    float m_SurfaceAlpha = 0.95f;
    pf::Rgba m_SurfaceColor{1.f, 1.f, 1.f, 0.f};

    Vec4Ary TexShiftAry{};
    Vec4Ary ReflectionAddAry{};
    Vec4Ary ReflectionTintAry{};
    Vec4Ary DensityColorAry{};

private:
    std::string _guid;
};

// sRGB-encoded colour to linear (standard decoding of r, g, b; alpha kept).
pf::Vec4 ContLinearColor(pf::Rgba c);
