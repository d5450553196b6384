#pragma once
// PtclWake: the trail the fluid leaves where it moves. A small float target (a quarter of the
// scene a side) keeps the light of fast beads: every drawn frame it first fades what it holds by
// the game time since the last drawn frame, then the particle shader's drawWake pass splats
// every fast bead into it (DrawPtcl draws those), and after the beads the whole target is
// stretched onto the scene, before bloom. A stroke therefore leaves a glowing ribbon that
// lingers and fades, a tap's burst a ring, and stirred colour bands show their swirl.
//
// Time: the fade and the splats' strength follow game time (the drawer's render delta time),
// so frames the quality skips fade the trail as much as drawn ones, and with time frozen the
// trail holds still. Several cameras in one frame fade and splat once and each add the trail.
//
// Touches show in the trail as well, from the touch records of the frame (PtclTchCtrler): a
// soft spot where a finger pushes, a row of them along a drag, and a ring that grows out of a
// burst for its first moments, so that a touch reads even where the fluid hardly moves.
//
// Ownership: the target lives across frames (not from the pool); it is made again, empty, when
// the scene's size changes, and released with Release (the drawer's OnDisable). Without a GL
// device nothing is made and nothing is recorded. Main thread only.
#include "platform/base/types.h"
#include "render/low_res_target.h"

#include <array>
#include <cstdint>
#include <memory>

namespace pf {
class CommandBuffer;
class Material;
class RenderTexture;
class Texture;
}  // namespace pf
class PtclTchCtrler;

class PtclWake {
public:
    // The trail's side as a fraction of the scene's.
    static constexpr int DOWNSCALE = 4;
    // Marks one frame can draw (the shader's array); a drag's rows beyond it are thinned.
    static constexpr int MAX_MARKS = 64;
    // A record at least this strong is a burst (a tap), which rings; weaker ones are pushes.
    static constexpr float BURST_POWER = 5.f;
    // Seconds a burst's ring grows, and how far: from RING_START to RING_END times its radius.
    static constexpr float RING_TIME = 0.45f;
    static constexpr float RING_START = 0.3f, RING_END = 2.2f;
    static constexpr int MAX_RINGS = 8;

    // Records the frame's fade into `cmd` and leaves the trail target bound for the splats.
    // False when there is no target to draw in (no device, empty scene) or the splats were
    // drawn already this frame: then the caller draws no splats.
    bool BeginSplats(pf::CommandBuffer& cmd, pf::Vec2Int scene, float fade, int64_t frame);
    // After BeginSplats: the frame's touches into the trail (nothing without `tch`), in
    // `color` (linear), `strength` the look's wake strength, `dt` the game time of the frame.
    void DrawTouches(pf::CommandBuffer& cmd, const PtclTchCtrler* tch, float dt, pf::Vec4 color,
                     float strength);
    // Records the addition of the trail onto the camera target (nothing without a trail).
    void Composite(pf::CommandBuffer& cmd);
    void Release();

    bool hasTarget() const { return _target.texture() != nullptr; }
    pf::Vec2Int size() const { return _target.size(); }
    // The trail's texture (null before the first frame with a wake).
    std::shared_ptr<pf::Texture> texture() const;

private:
    bool ensureTarget(pf::CommandBuffer& cmd, pf::Vec2Int scene);

    struct Ring {
        pf::Vec2 pos{0.f, 0.f};
        float rad = 0.f;
        float age = 0.f;
    };
    std::array<Ring, MAX_RINGS> _rings{};
    int _ringCnt = 0;
    std::array<pf::Vec4, MAX_MARKS> _marks{};
    LowResTarget _target;
    std::shared_ptr<pf::Material> _mat;
    int64_t _frame = -1;
};
