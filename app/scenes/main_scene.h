#pragma once
// Scene 1: the main scene. Its managers sit under one object tagged "Root", where the singleton
// registry finds them.
namespace pf {
class GameObject;
}

namespace scenes {

void BuildMainScene();

// The "Root" object of the loaded main scene, or nullptr.
pf::GameObject* MainRoot();

}  // namespace scenes
