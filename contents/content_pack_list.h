#pragma once
// The authored list of packs in menu order; every pack lists its contents. The list owns the
// content records, so a ContSetting* from it lives as long as the list. Main thread only.
#include "contents/cont_setting.h"

#include <memory>
#include <string>
#include <vector>

struct ContentInPackClass {
    ContSetting* Content = nullptr;
};

struct PackClass {
    std::string PackID;
    std::string Memo;
    std::vector<ContentInPackClass> ContentList;

    std::string LocalizeID() const { return "Shop.Item." + PackID; }
};

class ContentPackList {
public:
    std::vector<PackClass> PackList;

    // Contents of all packs, pack by pack, in list order (null entries skipped).
    std::vector<ContSetting*> GetAllContSettings() const;
    std::vector<std::string> GetAllPackID() const;
    // The first pack listing `cs` (by identity), or nullptr.
    const PackClass* GetPackContains(const ContSetting* cs) const;

    // Takes ownership of a record and returns it, for building the list.
    ContSetting* Adopt(std::unique_ptr<ContSetting> cs);

private:
    std::vector<std::unique_ptr<ContSetting>> _owned;
};
