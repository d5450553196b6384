#pragma once
// Singleton managers.
//
// StonBase is the abstract component base of every manager that exists once; StonBehaviour<T>
// (T the manager class itself) gives it the static accessor ST().
//
// Resolving ST() of T: the cached instance if alive; else the registry built once per run from the
// object tagged "Root" (every StonBase under it, inactive ones included, depth first, a later one
// of a type replacing an earlier one); else the first active and enabled T in the loaded scenes;
// else the first T under "Root", inactive objects included. The found instance is cached and gets
// its initedSton (once per instance). Nothing found gives nullptr; callers that can run without the
// manager check for it.
//
// Hooks, mapped onto the component lifecycle:
//   Awake     (creation step) if nothing is cached, this becomes the singleton (initedSton runs);
//             if this is the singleton, Created_Ston runs. A second instance runs neither.
//   OnEnable  if nothing is cached, this becomes the singleton (initedSton runs); then
//             Enabled_Ston runs, on every instance.
//   OnDestroy if this is the singleton: Destroyed_Ston, the cache is cleared, the registry entry
//             dropped.
// So a manager nobody asked for runs initedSton, Created_Ston, Enabled_Ston; one read through ST()
// earlier has run initedSton already. Duplicates are never destroyed or reported.
//
// The cache and the registry hold instance ids (pf::Handle), so a destroyed manager counts as none
// everywhere. Main thread only.
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

#include <typeindex>
#include <unordered_map>

class StonBase : public pf::Component {
public:
    // Tag of the main scene's manager root.
    static constexpr const char* ROOT_TAG = "Root";

    // Manager type -> instance, filled once from the root object.
    static std::unordered_map<std::type_index, pf::Handle<StonBase>> s_stonsDic;
    static bool s_makedDic;

    // Fills the registry from the root object; without one, changes nothing (and is tried again
    // at the next lookup).
    static void makeStonDic();
    // The registry's T, or nullptr (building the registry first if it has not been built).
    template <class T>
    static T* getFromDic() {
        if (!s_makedDic) makeStonDic();
        auto it = s_stonsDic.find(std::type_index(typeid(T)));
        if (it == s_stonsDic.end()) return nullptr;
        return dynamic_cast<T*>(it->second.Get());
    }
    // Drops the entry of s's type if it holds s.
    static void deleteFromStonDic(const StonBase* s);

    // Back to the state of a fresh run: the registry, and the class-wide state of the core managers
    // and settings (the frame hub's events, time scale factors, pause requesters, once-per-run
    // flags). Cached singletons need no reset: they name objects that Engine::Shutdown destroyed.
    static void ResetForTests();

protected:
    StonBase() = default;

    virtual void initedSton() = 0;
    virtual void Created_Ston() = 0;
    virtual void Enabled_Ston() = 0;
    virtual void Destroyed_Ston() = 0;

    // Runs initedSton the first time this instance becomes known as the singleton.
    void initST();

private:
    bool _inited = false;
};

template <class T>
class StonBehaviour : public StonBase {
public:
    static T* ST() {
        if (T* t = _ston.Get()) return t;
        T* found = getFromDic<T>();
        if (!found) found = pf::FindObjectOfType<T>();
        if (!found) {
            if (pf::GameObject* root = pf::GameObject::FindWithTag(ROOT_TAG))
                found = root->GetComponentInChildren<T>(true);
        }
        if (!found) return nullptr;
        _ston = found;
        static_cast<StonBehaviour*>(found)->initST();
        return found;
    }

    // True when the cached instance is alive. Does not search.
    static bool IsExistSton() { return static_cast<bool>(_ston); }

protected:
    StonBehaviour() = default;

    void Awake() final {
        if (!_ston) becomeSton();
        if (isSton()) Created_Ston();
    }

    void OnEnable() final {
        if (!_ston) becomeSton();
        Enabled_Ston();
    }

    void OnDestroy() final {
        if (!isSton()) return;
        Destroyed_Ston();
        _ston.Reset();
        deleteFromStonDic(this);
    }

private:
    bool isSton() const { return _ston.id() == GetInstanceID(); }
    void becomeSton() {
        _ston = static_cast<T*>(this);
        initST();
    }

    static inline pf::Handle<T> _ston;
};
