/*
 * Registers a lambda that reads the clock at each call, not once at registration.
 */
#include "platform/input/input_hook.h"

#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"

namespace pf {

int InstallInputHook() {
    return Engine::AddHook(EnginePhase::PollInput, [] { Input::Poll(Time::unscaledTimeAsDouble()); });
}

}  // namespace pf
