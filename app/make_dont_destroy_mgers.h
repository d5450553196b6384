#pragma once
// The start-up step before the first scene: one persistent object, "DontDestroyManager", with the
// whole-app managers attached in their initialisation order (attaching a component creates and
// enables it at once): SettingForWholeGame, PrefsM, AppSettingM, LocalizeM, the advertising
// manager, AndroidBackkey, UpdateM. It names managers of every subsystem, so it lives with the
// program rather than in the core library. Run once per run (tests run it again after
// Engine::Shutdown). Main thread only.
namespace pf {
class GameObject;
}

class MakeDontDestroyMgers {
public:
    static constexpr const char* OBJECT_NAME = "DontDestroyManager";

    // Returns the object made.
    static pf::GameObject* OnBeforeSceneLoad();
};
