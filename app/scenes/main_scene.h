#pragma once
// Scene 1: the main scene. Its managers sit under one object tagged "Root", where the singleton
// registry finds them.
#include <functional>

namespace pf {
class GameObject;
}

namespace scenes {

void BuildMainScene();

// Features add their managers under "Root" through extensions, run in the order added each time
// the main scene is built (after the core managers).
using MainSceneExtension = std::function<void(pf::GameObject* root)>;
void AddMainSceneExtension(MainSceneExtension ext);
void ClearMainSceneExtensions();

// The "Root" object of the loaded main scene, or nullptr.
pf::GameObject* MainRoot();

}  // namespace scenes
