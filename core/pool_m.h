#pragma once
// PoolM: reuse of copies of scene objects, per template.
//
// Scenes are built in code, so a template is a PoolTemplate: a name and the code that makes one
// copy under a given parent (placed locally as the template wants it). The template object is the
// key of its list, by identity, so it must outlive the pool's use of it (a static or a field of a
// long-lived component).
//
// A copy is free exactly when its own active flag is off: users give a copy back by deactivating
// it. Copies stay in their template's list, in creation order, for as long as the manager is
// enabled; one destroyed by someone else stays as a dead entry and is skipped. Disabling the
// manager destroys every copy and forgets every list. Copies are held by id, never by pointer.
// Main thread only; requests go to the singleton (PoolM::ST()).
#include "core/ston_base.h"
#include "platform/base/types.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class PoolTemplate {
public:
    // Makes one copy as a child of `parent` (which may be null: a root).
    using Builder = std::function<pf::GameObject*(pf::GameObject* parent)>;

    PoolTemplate(std::string name, Builder build) : _name(std::move(name)), _build(std::move(build)) {}
    PoolTemplate(const PoolTemplate&) = delete;
    PoolTemplate& operator=(const PoolTemplate&) = delete;

    const std::string& name() const { return _name; }
    pf::GameObject* Build(pf::GameObject* parent) const { return _build ? _build(parent) : nullptr; }

private:
    std::string _name;
    Builder _build;
};

class PoolM : public StonBehaviour<PoolM> {
public:
    using CopyList = std::vector<pf::Handle<pf::GameObject>>;
    using Dic = std::unordered_map<const PoolTemplate*, CopyList>;

    // Templates whose copies ForceClearInstances leaves alone (set by the scene author).
    std::vector<const PoolTemplate*> ForceClearExclusionList;

    // A free copy of src (the earliest made), or a new one; then placed (locally when isLocal, in
    // world space otherwise), scaled and activated. No parent means the manager's own object.
    // nullptr when src is null or makes no object.
    pf::GameObject* GetPooledGO(const PoolTemplate* src, pf::Vec3 pos, pf::Quat rot, pf::Vec3 scale,
                                pf::Transform* parent = nullptr, bool isLocal = true);
    pf::GameObject* GetPooledGO(const PoolTemplate* src, pf::Vec3 pos, pf::Transform* parent = nullptr,
                                bool isLocal = true);
    pf::Transform* GetPooledTra(const PoolTemplate* src, pf::Vec3 pos, pf::Quat rot, pf::Vec3 scale,
                                pf::Transform* parent = nullptr, bool isLocal = true);
    // The T on the copy itself, or nullptr when it has none.
    template <class T>
    T* GetPooled(const PoolTemplate* src, pf::Vec3 pos, pf::Quat rot, pf::Vec3 scale,
                 pf::Transform* parent = nullptr, bool isLocal = true) {
        pf::GameObject* go = GetPooledGO(src, pos, rot, scale, parent, isLocal);
        return go ? go->GetComponent<T>() : nullptr;
    }

    // The template's list (registered empty first if it has none).
    CopyList& GetPooledList(const PoolTemplate* src) { return _dic[src]; }
    const Dic& GetAllPooledDic() const { return _dic; }

    // Deactivates every live active copy of src (they become free).
    void ForceClearInstance(const PoolTemplate* src);
    // The same for every template not in ForceClearExclusionList.
    void ForceClearInstances();

protected:
    void initedSton() override {}
    void Created_Ston() override {}
    void Enabled_Ston() override {}
    void Destroyed_Ston() override {}
    void OnDisable() override;

private:
    static void deactivateAll(CopyList& list);

    Dic _dic;
};
