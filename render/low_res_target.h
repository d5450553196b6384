#pragma once
// LowResTarget: a float colour target a fraction of the scene's size that lives across frames
// (not from the pool), for the drawer's trail and liquid field. Ensure makes it again, empty, when
// the scene's size changes. Without a GL device nothing is made. Main thread only.
#include "platform/base/types.h"

#include <memory>

namespace pf {
class CommandBuffer;
class RenderTexture;
}  // namespace pf

class LowResTarget {
public:
    // The target for a scene of `scene` pixels, each side divided by `downscale`; a new one is
    // cleared to transparent black in `cmd` (a texture's first contents are undefined). False
    // when none can be made (no device, empty scene).
    bool Ensure(pf::CommandBuffer& cmd, pf::Vec2Int scene, int downscale);
    void Release();

    const std::shared_ptr<pf::RenderTexture>& texture() const { return _rt; }
    pf::Vec2Int size() const { return _size; }

private:
    std::shared_ptr<pf::RenderTexture> _rt;
    pf::Vec2Int _size{0, 0};
};
