#pragma once
// UrlM: the store links of the running platform from the remote settings. The entry of URLs
// whose platform id matches and whose lowest OS version is the highest one not above the running
// OS version wins (the first on a tie); "[STORE_ID]" becomes the numeric store id on iOS ("aios")
// and the app identifier elsewhere. Without a fitting entry: the error link, unchanged.
// Main thread only.
#include <string>
#include <string_view>

#include "data/app_setting.h"

enum class UrlTyp : int { OtherApp = 0, Review = 1, Update = 2 };

class UrlM {
public:
    static std::string GetURL(UrlTyp type);
    // The same from a given document and platform (tests).
    static std::string GetURL(UrlTyp type, const AppSetting& s, std::string_view osid, float sysVer,
                              std::string_view appId, std::string_view iosStoreId);
    static std::string IosStoreId();
};
