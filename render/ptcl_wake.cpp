/*
 * Records the commands that fade the trail target, add touch marks to it and lay it over the
 * camera's image. BeginSplats comes first in a frame, since it makes the material and target that
 * the later steps need. DrawTouches carries burst rings over from call to call, and rebuilds the
 * marks from them and the frame's touch records.
 */
#include "render/ptcl_wake.h"

#include "fluid/ptcl_tch_ctrler.h"
#include "platform/gfx/command_buffer.h"
#include "platform/gfx/material.h"
#include "platform/gfx/render_target.h"
#include "platform/gfx/shader.h"

#include <algorithm>
#include <cmath>

namespace {
// Passed as the pass number to Blit and DrawProcedural, so the values must follow the order of the
// shader's passes.
enum WakePass : int { fadePass = 0, touchPass = 1, compositePass = 2 };

struct Ids {
    int fade = pf::Shader::PropertyToID("_WakeFade");
    int marks = pf::Shader::PropertyToID("_TchMarks");
    int color = pf::Shader::PropertyToID("_WakeColor");
};
const Ids& ids() {
    static const Ids s;
    return s;
}

// A push's spot: a third of the push's reach, as bright as the push is strong (a drag's records
// push 0.2-0.3, a resting finger's less a frame).
constexpr float kSpotSize = 0.35f, kSpotLight = 0.5f;
// Goes into a mark's w negated, while a push's light goes in as it is: the sign tells a ring from
// a spot.
constexpr float kRingLight = 0.3f;
}  // namespace

// A shader that is not found leaves _mat null, so the next call looks for it again.
bool PtclWake::ensureTarget(pf::CommandBuffer& cmd, pf::Vec2Int scene) {
    if (!_mat) {
        auto shader = pf::ShaderLibrary::Default().Find("ptcl_wake");
        if (!shader) return false;
        _mat = std::make_shared<pf::Material>(shader, "PtclWake");
    }
    return _target.Ensure(cmd, scene, DOWNSCALE);
}

bool PtclWake::BeginSplats(pf::CommandBuffer& cmd, pf::Vec2Int scene, float fade, int64_t frame) {
    if (!ensureTarget(cmd, scene) || frame == _frame) return false;
    // Set only once a target exists, so a call that failed does not use up its frame.
    _frame = frame;
    // The finite test comes first because clamp would let a NaN through.
    _mat->SetFloat(ids().fade, std::clamp(std::isfinite(fade) ? fade : 0.f, 0.f, 1.f));
    // The source is not read by the fade; any other target will do.
    cmd.Blit(pf::RenderTargetId::CameraColor(), pf::RenderTargetId::Of(_target.texture()), _mat.get(),
             fadePass);
    cmd.SetRenderTarget(pf::RenderTargetId::Of(_target.texture()));
    return true;
}

void PtclWake::DrawTouches(pf::CommandBuffer& cmd, const PtclTchCtrler* tch, float dt, pf::Vec4 color,
                           float strength) {
    // Written as !(strength > 0) so that a NaN returns too. Rings neither start nor age on this
    // path.
    if (!_target.texture() || !_mat || !(strength > 0.f)) return;
    int n = 0;
    const int recs = tch ? tch->NewTchCnt() : 0;
    // Bursts start rings; a full set of rings lets the oldest go.
    for (int i = 0; i < recs; ++i) {
        const PtclTchDataStruct& r = tch->NewTchAt(i);
        if (r.power < BURST_POWER) continue;
        // Rings are appended and later compacted in order, so index 0 is the oldest; the rotation
        // moves it to the slot the new ring overwrites.
        if (_ringCnt == MAX_RINGS) {
            std::rotate(_rings.begin(), _rings.begin() + 1, _rings.end());
            --_ringCnt;
        }
        _rings[size_t(_ringCnt++)] = Ring{r.pos, r.rad, 0.f};
    }
    // Game time in sixtieths of a second, so a ring adds similar light at different frame rates:
    // 1/30 s counts as 2. Frozen time adds none, and a long hitch counts as 4 at most.
    const float frames = std::clamp(dt * 60.f, 0.f, 4.f);
    int kept = 0;
    for (int i = 0; i < _ringCnt; ++i) {
        Ring g = _rings[size_t(i)];
        const float t = std::min(g.age / RING_TIME, 1.f);
        // Halfway through its time, t = 0.5 gives grow = 0.75, so the radius is 0.3 + 1.9 * 0.75 =
        // 1.725 times the burst's.
        const float grow = 1.f - (1.f - t) * (1.f - t);  // fast at first, easing out
        if (n < MAX_MARKS)
            _marks[size_t(n++)] = pf::Vec4(g.pos, g.rad * (RING_START + (RING_END - RING_START) * grow),
                                           -kRingLight * strength * frames * (1.f - 0.5f * t));
        // Aged after its mark is made, so a new ring is first drawn at its starting size.
        // Survivors move down in place, which is safe as kept never passes i.
        g.age += dt;
        if (g.age < RING_TIME) _rings[size_t(kept++)] = g;
    }
    _ringCnt = kept;
    int pushes = 0;
    for (int i = 0; i < recs; ++i) pushes += tch->NewTchAt(i).power < BURST_POWER;
    const int room = MAX_MARKS - n;
    // Rounded up so the drawn pushes fit: 100 pushes with room for 60 give 2, so 50 are drawn,
    // each with doubled light to make up for those skipped.
    const int every = pushes > room ? (pushes + room - 1) / std::max(room, 1) : 1;
    for (int i = 0, k = 0; i < recs && n < MAX_MARKS; ++i) {
        const PtclTchDataStruct& r = tch->NewTchAt(i);
        if (r.power >= BURST_POWER || k++ % every) continue;
        _marks[size_t(n++)] =
            pf::Vec4(r.pos, r.rad * kSpotSize, kSpotLight * strength * std::min(r.power, 1.f) * float(every));
    }
    if (n == 0) return;
    _mat->SetVectorArray(ids().marks, std::span<const pf::Vec4>(_marks.data(), size_t(n)));
    _mat->SetVector(ids().color, color);
    cmd.SetRenderTarget(pf::RenderTargetId::Of(_target.texture()));
    cmd.DrawProcedural(pf::Mat4(1.f), _mat.get(), touchPass, pf::MeshTopology::Triangles, 6 * n);
}

void PtclWake::Composite(pf::CommandBuffer& cmd) {
    if (!_target.texture()) return;
    // _mat needs no test of its own: ensureTarget makes it before the target, and Release drops
    // both.
    cmd.Blit(pf::RenderTargetId::Of(_target.texture()), pf::RenderTargetId::CameraColor(), _mat.get(),
             compositePass);
}

std::shared_ptr<pf::Texture> PtclWake::texture() const {
    return _target.texture() ? _target.texture()->color() : nullptr;
}

void PtclWake::Release() {
    _target.Release();
    _mat.reset();
    // Lets BeginSplats run again within the same frame after a release.
    _frame = -1;
    _ringCnt = 0;
}
