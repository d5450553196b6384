/*
 * Walks the packs in order to answer lookups, and keeps the adopted records alive for the raw
 * pointers that the packs hold.
 */
#include "contents/content_pack_list.h"

std::vector<ContSetting*> ContentPackList::GetAllContSettings() const {
    std::vector<ContSetting*> all;
    for (const PackClass& p : PackList)
        for (const ContentInPackClass& c : p.ContentList)
            if (c.Content) all.push_back(c.Content);
    return all;
}

std::vector<std::string> ContentPackList::GetAllPackID() const {
    std::vector<std::string> ids;
    ids.reserve(PackList.size());
    for (const PackClass& p : PackList) ids.push_back(p.PackID);
    return ids;
}

const PackClass* ContentPackList::GetPackContains(const ContSetting* cs) const {
    if (!cs) return nullptr;
    for (const PackClass& p : PackList)
        for (const ContentInPackClass& c : p.ContentList)
            if (c.Content == cs) return &p;
    return nullptr;
}

// The returned pointer survives growth of _owned, because growing moves the unique_ptrs and not
// the records they own.
ContSetting* ContentPackList::Adopt(std::unique_ptr<ContSetting> cs) {
    _owned.push_back(std::move(cs));
    return _owned.back().get();
}
