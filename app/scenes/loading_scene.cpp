#include "app/scenes/loading_scene.h"

#include "ads/ad_m.h"
#include "app/scenes/scene_ids.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_manager.h"

namespace scenes {
namespace {

// A held-back load reports this progress until it may activate.
constexpr float LOAD_READY_PROGRESS = 0.9f;

class SceneLoader : public pf::Component {
protected:
    void Start() override { StartTask(run()); }

private:
    static pf::Task run() {
        pf::AsyncOperation* op = pf::SceneManager::LoadSceneAsync(MAIN, true);
        if (!op) co_return;
        op->allowSceneActivation = false;
        co_await pf::WaitFrame{};
        AdM::Init();
        co_await pf::WaitUntil{[op] { return op->progress() >= LOAD_READY_PROGRESS; }};
        op->allowSceneActivation = true;
        co_await pf::WaitUntil{[op] { return op->isDone(); }};
        pf::SceneManager::SetActiveScene(MAIN);
        pf::SceneManager::UnloadSceneAsync(LOADING);
    }
};

}  // namespace

void BuildLoadingScene() {
    pf::GameObject* go = pf::GameObject::Create("LoadingScene");
    go->AddComponent<SceneLoader>();
}

}  // namespace scenes
