/*
 * Keeps the registered scenes, the list of loaded ones and the loads still to be done. A scene is
 * a build function, and loading it means running that function while its index is marked as the
 * one being built, so new root objects can be assigned to it. LoadScene acts at once outside a
 * frame or builder and otherwise queues the index. Asynchronous calls only record an operation,
 * and SceneManagerStep later performs both kinds of request. All of it works on the single
 * g_scenes state.
 */
#include "platform/scene/scene_manager.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/scene_internal.h"

namespace pf {

// Returns references to the private fields of AsyncOperation, so the file-local helpers can both
// read and write them.
struct SceneManagerAccess {
    static AsyncOperation::Kind& kind(AsyncOperation& op) { return op._kind; }
    static int& scene(AsyncOperation& op) { return op._scene; }
    static bool& additive(AsyncOperation& op) { return op._additive; }
    static int& frames(AsyncOperation& op) { return op._frames; }
    static float& progress(AsyncOperation& op) { return op._progress; }
    static bool& done(AsyncOperation& op) { return op._done; }
    static std::function<void(AsyncOperation*)>& onCompleted(AsyncOperation& op) { return op._onCompleted; }
};

namespace {
using Access = SceneManagerAccess;

struct SceneDef {
    std::string name;
    std::function<void()> build;
};

struct SceneState {
    std::map<int, SceneDef> registered;
    // Holds an index at most once, since Build adds it only when absent.
    std::vector<int> loaded;  // load order
    int active = kUntitledScene;
    int building = kUntitledScene;
    int buildDepth = 0;
    int loadFrames = 2;
    // Held through unique_ptr so the pointers handed to callers stay valid when the vector grows.
    std::vector<std::unique_ptr<AsyncOperation>> ops;  // kept until reset
    std::vector<int> pendingSingleLoads;
};
SceneState g_scenes;

bool IsLoadedIndex(int index) {
    return std::find(g_scenes.loaded.begin(), g_scenes.loaded.end(), index) != g_scenes.loaded.end();
}

void Build(int index) {
    auto it = g_scenes.registered.find(index);
    if (it == g_scenes.registered.end()) return;
    // Listed before the builder runs, so the builder already sees its own scene as loaded.
    if (!IsLoadedIndex(index)) g_scenes.loaded.push_back(index);
    const int outer = g_scenes.building;
    g_scenes.building = index;
    ++g_scenes.buildDepth;
    auto build = it->second.build;  // a copy: the builder may re-register
    if (build) build();
    --g_scenes.buildDepth;
    g_scenes.building = outer;
}

// Destruction comes first, so teardown callbacks still see the old loaded list and active scene.
// The new index is active before its builder starts.
void LoadSingleNow(int index) {
    detail::SceneAccess::DestroyAllButPersistent();
    g_scenes.loaded.clear();
    g_scenes.active = index;
    Build(index);
}

void UnloadNow(int index) {
    detail::SceneAccess::DestroyScene(index);
    auto& l = g_scenes.loaded;
    l.erase(std::remove(l.begin(), l.end(), index), l.end());
    // Falls back to the scene loaded earliest: with 3 and 5 loaded and 3 active, unloading 3
    // activates 5, and unloading 5 then leaves kUntitledScene.
    if (g_scenes.active == index) g_scenes.active = l.empty() ? kUntitledScene : l.front();
}

// The operation is marked done before the callback runs, so the callback sees its final state, and
// a handler it sets on the same operation runs immediately. Moving the function out first keeps it
// alive for the whole call.
void Complete(AsyncOperation& op) {
    Access::progress(op) = 1.f;
    Access::done(op) = true;
    if (auto fn = std::move(Access::onCompleted(op))) fn(&op);
}

// Replacing scenes from a hook or a builder would destroy objects whose code is still on the call
// stack, so such loads wait for SceneManagerStep.
bool MustQueue() {
    return Engine::IsInFrame() || g_scenes.buildDepth > 0;
}

AsyncOperation* NewOp() {
    g_scenes.ops.push_back(std::make_unique<AsyncOperation>());
    return g_scenes.ops.back().get();
}
}  // namespace

// A handler set after completion runs right here instead of being lost. Before completion there is
// one slot, so a later handler replaces the earlier one.
void AsyncOperation::SetOnCompleted(std::function<void(AsyncOperation*)> fn) {
    if (_done) {
        if (fn) fn(this);
        return;
    }
    _onCompleted = std::move(fn);
}

void SceneManager::RegisterScene(int index, std::string name, std::function<void()> build) {
    // Without negative indices, the -1 from GetSceneAt cannot be mistaken for a registered scene.
    if (index < 0) return;
    g_scenes.registered[index] = SceneDef{std::move(name), std::move(build)};
}

bool SceneManager::IsRegistered(int index) {
    return g_scenes.registered.count(index) != 0;
}

// True means the request was accepted; when it was queued, the old scenes are still loaded on
// return.
bool SceneManager::LoadScene(int index) {
    if (!IsRegistered(index)) return false;
    if (MustQueue())
        g_scenes.pendingSingleLoads.push_back(index);
    else
        LoadSingleNow(index);
    return true;
}

AsyncOperation* SceneManager::LoadSceneAsync(int index, bool additive) {
    if (!IsRegistered(index)) return nullptr;
    // Only an additive load refuses a loaded scene; a single load of it is allowed and rebuilds
    // it.
    if (additive && IsLoadedIndex(index)) return nullptr;
    AsyncOperation* op = NewOp();
    Access::kind(*op) = AsyncOperation::Kind::Load;
    Access::scene(*op) = index;
    Access::additive(*op) = additive;
    return op;
}

AsyncOperation* SceneManager::UnloadSceneAsync(int index) {
    if (!IsLoadedIndex(index)) return nullptr;
    AsyncOperation* op = NewOp();
    Access::kind(*op) = AsyncOperation::Kind::Unload;
    Access::scene(*op) = index;
    return op;
}

bool SceneManager::IsLoaded(int index) {
    return IsLoadedIndex(index);
}
int SceneManager::sceneCount() {
    return static_cast<int>(g_scenes.loaded.size());
}

int SceneManager::GetSceneAt(int i) {
    if (i < 0 || i >= sceneCount()) return -1;
    return g_scenes.loaded[static_cast<size_t>(i)];
}

SceneInfo SceneManager::GetSceneByIndex(int index) {
    auto it = g_scenes.registered.find(index);
    if (it == g_scenes.registered.end()) return {};
    return {index, it->second.name, IsLoadedIndex(index)};
}

int SceneManager::activeSceneIndex() {
    return g_scenes.active;
}

bool SceneManager::SetActiveScene(int index) {
    if (!IsLoadedIndex(index)) return false;
    g_scenes.active = index;
    return true;
}

// The builder's scene wins over the active one, so an additive load puts its roots in its own
// scene without changing the active scene.
int SceneManager::sceneForNewRoots() {
    return g_scenes.buildDepth > 0 ? g_scenes.building : g_scenes.active;
}

void SceneManager::SetLoadFrames(int frames) {
    // At least 1, because SceneManagerStep divides by this value.
    g_scenes.loadFrames = std::max(1, frames);
}

namespace detail {

void SceneManagerReset() {
    g_scenes = SceneState{};
}

bool SceneManagerIsBuilding() {
    return g_scenes.buildDepth > 0;
}

// Single loads first (the last request wins, as each replaces everything), then asynchronous
// operations in the order they were made. Operations made by a builder wait for the next frame.
void SceneManagerStep() {
    if (!g_scenes.pendingSingleLoads.empty()) {
        const int index = g_scenes.pendingSingleLoads.back();
        // Cleared before loading, so a LoadScene call made by the new scene's builder stays queued
        // for the next step. If 2 and then 5 were requested, only 5 is built.
        g_scenes.pendingSingleLoads.clear();
        LoadSingleNow(index);
    }
    // The count is fixed up front, so operations added by builders or callbacks during the loop
    // are left for the next step.
    const size_t n = g_scenes.ops.size();
    for (size_t i = 0; i < n; ++i) {
        AsyncOperation& op = *g_scenes.ops[i];
        if (Access::done(op)) continue;
        const int scene = Access::scene(op);
        if (Access::kind(op) == AsyncOperation::Kind::Unload) {
            // An earlier load or unload may already have removed the scene; the operation still
            // completes, so its callback runs.
            if (IsLoadedIndex(scene)) UnloadNow(scene);
            Complete(op);
            continue;
        }
        int& frames = Access::frames(op);
        if (frames < g_scenes.loadFrames) ++frames;
        // With loadFrames at 2, progress reads 0.45 after the first step and 0.9 after the second.
        // It stays at 0.9 while allowSceneActivation is false and becomes 1 in Complete.
        Access::progress(op) = 0.9f * static_cast<float>(frames) / static_cast<float>(g_scenes.loadFrames);
        if (frames < g_scenes.loadFrames || !op.allowSceneActivation) continue;
        if (Access::additive(op)) {
            // Two additive requests for one scene can both be accepted before either runs; the
            // second then completes without building it again.
            if (!IsLoadedIndex(scene)) Build(scene);
        } else {
            LoadSingleNow(scene);
        }
        Complete(op);
    }
}

}  // namespace detail
}  // namespace pf
