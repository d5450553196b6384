/*
 * Connects tweens to the scene layer by registering an instance lookup for linked objects and a
 * per-frame callback that passes on both frame times.
 */
#include "platform/tween/engine_hook.h"

#include "platform/tween/tween.h"

#include "platform/scene/engine.h"
#include "platform/scene/object.h"
#include "platform/scene/time.h"

namespace pf::tw {

bool InstallEngineHook() {
    SetAliveCheck([](int instanceId) { return pf::FindObjectByInstanceId(instanceId) != nullptr; });
    pf::Engine::SetHook(pf::EnginePhase::Tweens,
                        [] { Update(pf::Time::deltaTime(), pf::Time::unscaledDeltaTime()); });
    return true;
}

}  // namespace pf::tw
