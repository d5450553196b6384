#include "app/scenes/main_scene.h"

#include "app/scenes/loading_scene.h"
#include "app/scenes/scene_ids.h"
#include "core/pool_m.h"
#include "core/setting_for_main_scene.h"
#include "core/ston_base.h"
#include "core/useful.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_manager.h"

#include <vector>

namespace scenes {

namespace {

std::vector<MainSceneExtension>& Extensions() {
    static std::vector<MainSceneExtension> s_extensions;
    return s_extensions;
}

// The managers of the main scene, under "Root". Screen metrics, tilt, the fluid and its touch
// forces, contents, sound, draw quality, the drawer and the menus join here as they are built.
void AddManagers(pf::GameObject* root) {
    root->AddComponent<SettingForMainScene>();
    pf::GameObject::Create("PoolM", root)->AddComponent<PoolM>();
}

}  // namespace

void BuildMainScene() {
    pf::GameObject* root = pf::GameObject::Create("Root");
    root->SetTag(StonBase::ROOT_TAG);
    AddManagers(root);
    for (const MainSceneExtension& ext : Extensions())
        if (ext) ext(root);
}

void AddMainSceneExtension(MainSceneExtension ext) {
    Extensions().push_back(std::move(ext));
}

void ClearMainSceneExtensions() {
    Extensions().clear();
}

pf::GameObject* MainRoot() {
    pf::GameObject* root = pf::GameObject::FindWithTag(StonBase::ROOT_TAG);
    return root && root->sceneIndex() == MAIN ? root : nullptr;
}

void RegisterAll() {
    pf::SceneManager::RegisterScene(LOADING, "Loading", &BuildLoadingScene);
    pf::SceneManager::RegisterScene(MAIN, Useful::MAIN_SCENE_NAME, &BuildMainScene);
}

}  // namespace scenes
