#pragma once
// Scenes built in code. A scene is an index with a name and a builder function; the builder
// creates the scene's objects, and every root created while it runs belongs to that scene.
//
// Scene indices: registered ones are >= 0. Two more are used as sceneIndex() of objects:
//   kDontDestroyOnLoadScene  persistent objects (GameObject::DontDestroyOnLoad)
//   kUntitledScene           objects made while no scene is loaded (before the first load)
// The active scene receives roots created outside a builder. A single-mode load makes the loaded
// scene active; an additive one does not. Unloading the active scene activates the first
// remaining loaded scene (or the untitled one).
//
// Timing: scene changes happen in the scene step at the very end of a frame (after the deferred
// destroys), never in the middle of a phase. LoadScene called outside a frame, with no builder
// running, happens at once. An asynchronous load advances its progress by 0.9 / loadFrames per
// frame up to 0.9, then, once allowSceneActivation is true, runs the builder in that frame's scene
// step: progress becomes 1 and isDone true. While activation is held back progress stays 0.9.
// Operations advance independently of each other (a held-back load does not block others).
// A single-mode load destroys every object not in the persistent scene (OnDisable/OnDestroy
// run) before building.
//
// AsyncOperation pointers stay valid until Engine::Shutdown. A request that cannot be served
// (unregistered index, unloading a scene that is not loaded, loading additively a scene that is
// already loaded) returns nullptr and changes nothing.
// Threading: main thread only.
#include <functional>
#include <string>

namespace pf {

inline constexpr int kDontDestroyOnLoadScene = -1;
inline constexpr int kUntitledScene = -2;

class AsyncOperation {
public:
    float progress() const { return _progress; }
    bool isDone() const { return _done; }
    // Read in every scene step: false holds a load at 0.9, true lets it build.
    bool allowSceneActivation = true;
    // Runs once, in the scene step that completes the operation (at once if already done).
    void SetOnCompleted(std::function<void(AsyncOperation*)> fn);

    enum class Kind { Load, Unload };
    Kind kind() const { return _kind; }
    int sceneIndex() const { return _scene; }

private:
    friend struct SceneManagerAccess;
    Kind _kind = Kind::Load;
    int _scene = 0;
    bool _additive = true;
    int _frames = 0;
    float _progress = 0;
    bool _done = false;
    std::function<void(AsyncOperation*)> _onCompleted;
};

struct SceneInfo {
    int index = -1;
    std::string name;
    bool isLoaded = false;
};

class SceneManager {
public:
    // Replaces an earlier registration of the same index.
    static void RegisterScene(int index, std::string name, std::function<void()> build);
    static bool IsRegistered(int index);

    // Single mode: unloads everything except persistent objects, then builds. False if the index
    // is not registered.
    static bool LoadScene(int index);
    static AsyncOperation* LoadSceneAsync(int index, bool additive = true);
    static AsyncOperation* UnloadSceneAsync(int index);

    static bool IsLoaded(int index);
    static int sceneCount();       // loaded scenes
    static int GetSceneAt(int i);  // index of the i-th loaded scene (load order), -1 if none
    static SceneInfo GetSceneByIndex(int index);
    static int activeSceneIndex();
    static bool SetActiveScene(int index);  // false unless loaded
    // The scene a builder is running for, else the active scene.
    static int sceneForNewRoots();

    // Frames an asynchronous load takes to reach 0.9 (at least 1).
    static void SetLoadFrames(int frames);
};

}  // namespace pf
