#include "platform/tween/engine_hook.h"

#include "platform/tween/tween.h"

// The scene layer is optional for this library: CMake defines PF_TW_HAVE_SCENE only when its
// target exists, and the headers are checked too, so the tween library builds on its own.
#if defined(PF_TW_HAVE_SCENE) && __has_include("platform/scene/engine.h") &&             \
                                               __has_include("platform/scene/time.h") && \
                                                             __has_include("platform/scene/object.h")
#define PF_TW_WITH_SCENE 1
#include "platform/scene/engine.h"
#include "platform/scene/object.h"
#include "platform/scene/time.h"
#endif

namespace pf::tw {

#ifdef PF_TW_WITH_SCENE

bool InstallEngineHook() {
    SetAliveCheck([](int instanceId) { return pf::FindObjectByInstanceId(instanceId) != nullptr; });
    pf::Engine::SetHook(pf::EnginePhase::Tweens,
                        [] { Update(pf::Time::deltaTime(), pf::Time::unscaledDeltaTime()); });
    return true;
}

#else

bool InstallEngineHook() {
    return false;
}

#endif

}  // namespace pf::tw
