#pragma once
// PtclSurface: the liquid look. Every drawn frame the beads are summed into a small float field
// (a quarter of the scene a side; the particle shader's drawField pass, which DrawPtcl draws
// after BeginField), and Composite blurs it and turns it into one continuous surface on the scene,
// before the beads: inside where the summed weight passes a threshold, with a rim, a white
// highlight and the light trail showing through, bent (ptcl_surface.glsl).
//
// The field is drawn again for every camera; it lives across frames only to be reused. It is
// made again when the scene's size changes and released with Release (the drawer's OnDisable).
// Without a GL device nothing is made and nothing is recorded. Main thread only.
#include "platform/base/types.h"
#include "render/low_res_target.h"

#include <memory>

namespace pf {
class CommandBuffer;
class Material;
class Texture;
}  // namespace pf

class PtclSurface {
public:
    static constexpr int DOWNSCALE = 4;
    // The summed weight at the liquid's edge (a lone bead's centre weighs 1), and how soft the
    // edge is around it.
    static constexpr float EDGE_WEIGHT = 0.4f, EDGE_SOFTNESS = 0.1f;
    // How far (in screen fractions) the trail behind the surface is bent at its steepest.
    static constexpr float BEND = 0.02f;

    // Clears the field and leaves it bound for the splats; false when there is none.
    bool BeginField(pf::CommandBuffer& cmd, pf::Vec2Int scene);
    // The liquid onto the camera target, with the light trail `behind` (null: none) added,
    // bent where the liquid is; `color`
    // (linear rgb, a how much it replaces the beads' colour) is the liquid's own.
    void Composite(pf::CommandBuffer& cmd, std::shared_ptr<pf::Texture> behind, float opacity,
                   pf::Vec4 color);
    void Release();

    bool hasField() const { return _field.texture() != nullptr; }

private:
    static constexpr int SMOOTH_PASS = 0, COMPOSITE_PASS = 1;
    LowResTarget _field, _smooth;  // the summed beads, then blurred at the same size
    std::shared_ptr<pf::Material> _mat;
};
