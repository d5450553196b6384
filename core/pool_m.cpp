/*
 * Hands out scene object copies by searching a template's list for an inactive one and building
 * only when the search fails. The other overloads forward to the full GetPooledGO, which parents,
 * places, scales and activates the copy. Deactivation, by a user or by the force-clear calls,
 * frees a copy for the next request, while OnDisable destroys the copies and empties the map.
 */
#include "core/pool_m.h"

#include <algorithm>

pf::GameObject* PoolM::GetPooledGO(const PoolTemplate* src, pf::Vec3 pos, pf::Quat rot, pf::Vec3 scale,
                                   pf::Transform* parent, bool isLocal) {
    if (!src) return nullptr;
    if (!parent) parent = transform();
    // The reference survives Build requesting copies of other templates, because unordered_map
    // keeps element references valid when it rehashes.
    CopyList& list = _dic[src];

    pf::GameObject* copy = nullptr;
    for (const auto& h : list) {
        pf::GameObject* g = h.Get();
        // A copy awaiting destruction may look free, but reusing it would make it vanish under its
        // new user.
        if (g && !g->isPendingDestroy() && !g->activeSelf()) {
            copy = g;
            break;
        }
    }
    if (copy) {
        copy->transform()->SetParent(parent, true);
    } else {
        copy = src->Build(parent->gameObject());
        if (!copy) return nullptr;
        if (copy->transform()->parent() != parent) copy->transform()->SetParent(parent, false);
        list.emplace_back(copy);
    }

    pf::Transform* t = copy->transform();
    if (isLocal) {
        t->SetLocalPosition(pos);
        t->SetLocalRotation(rot);
    } else {
        t->SetPosition(pos);
        t->SetRotation(rot);
    }
    t->SetLocalScale(scale);
    // Activated last, so code that reacts to activation sees the final parent and transform.
    copy->SetActive(true);
    return copy;
}

pf::GameObject* PoolM::GetPooledGO(const PoolTemplate* src, pf::Vec3 pos, pf::Transform* parent,
                                   bool isLocal) {
    return GetPooledGO(src, pos, pf::Quat(1.f, 0.f, 0.f, 0.f), pf::Vec3(1.f), parent, isLocal);
}

pf::Transform* PoolM::GetPooledTra(const PoolTemplate* src, pf::Vec3 pos, pf::Quat rot, pf::Vec3 scale,
                                   pf::Transform* parent, bool isLocal) {
    pf::GameObject* go = GetPooledGO(src, pos, rot, scale, parent, isLocal);
    return go ? go->transform() : nullptr;
}

void PoolM::deactivateAll(CopyList& list) {
    for (const auto& h : list)
        if (pf::GameObject* g = h.Get(); g && g->activeSelf()) g->SetActive(false);
}

void PoolM::ForceClearInstance(const PoolTemplate* src) {
    auto it = _dic.find(src);
    if (it != _dic.end()) deactivateAll(it->second);
}

void PoolM::ForceClearInstances() {
    for (auto& [src, list] : _dic) {
        const auto& ex = ForceClearExclusionList;
        if (std::find(ex.begin(), ex.end(), src) != ex.end()) continue;
        deactivateAll(list);
    }
}

void PoolM::OnDisable() {
    for (auto& [src, list] : _dic)
        for (const auto& h : list) pf::Object::Destroy(h.Get());
    _dic.clear();
}
