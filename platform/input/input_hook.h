#pragma once
// Plugs the input poll into the engine's frame: Input::Poll runs in the PollInput phase with the
// unscaled time, so scripted timelines follow the (virtual) clock and keep going while the time
// scale is 0. Returns the hook id (Engine::RemoveHook); Engine::Shutdown drops it as well.
namespace pf {

int InstallInputHook();

}  // namespace pf
