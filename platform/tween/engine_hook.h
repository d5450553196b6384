#pragma once
// Wires the tweening library into the frame loop of the scene layer: the engine's tween phase
// calls Update(Time::deltaTime(), Time::unscaledDeltaTime()), and linked objects are checked
// against the live objects of the scene layer. Call once at start-up, after Engine::Init.
// Without the scene layer in the build it does nothing and returns false; the program then
// calls pf::tw::Update itself.

namespace pf::tw {

bool InstallEngineHook();

}  // namespace pf::tw
