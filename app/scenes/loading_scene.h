#pragma once
// Scene 0: loads the main scene additively with its activation held back, asks the advertising
// manager to start on the second frame, activates the main scene once it is ready and then unloads
// itself.
namespace scenes {

void BuildLoadingScene();

}  // namespace scenes
