/*
 * Picks the URL entry that fits the platform and OS version, takes the link of the wanted kind
 * from it and fills in the store id.
 */
#include "data/url_m.h"

#include "core/useful.h"
#include "data/app_setting_m.h"
#include "platform/device/device_info.h"
#include "slosh/build_settings.h"

std::string UrlM::IosStoreId() {
    return slosh::build::kIosStoreId;
}

std::string UrlM::GetURL(UrlTyp type, const AppSetting& s, std::string_view osid, float sysVer,
                         std::string_view appId, std::string_view iosStoreId) {
    const AppSetting::UrlData* best = nullptr;
    // With entries for 9, 12 and 14 and a running version of 13, the 12 entry wins. The strict
    // comparison keeps the earlier of two equal entries.
    for (const AppSetting::UrlData& u : s.URLs)
        if (u.OSID == osid && u.OSVer <= sysVer && (!best || u.OSVer > best->OSVer)) best = &u;
    if (!best) return s.CmnURL.URLForErr;
    std::string link = type == UrlTyp::Review   ? best->Review
                       : type == UrlTyp::Update ? best->Update
                                                : best->Apps;
    const std::string id(osid == "aios" ? iosStoreId : appId);
    constexpr std::string_view kPlaceholder = "[STORE_ID]";
    // The search resumes behind the inserted id, so inserted text is never scanned again and the
    // loop ends even if an id contained the placeholder.
    for (size_t p = link.find(kPlaceholder); p != std::string::npos;
         p = link.find(kPlaceholder, p + id.size()))
        link.replace(p, kPlaceholder.size(), id);
    return link;
}

std::string UrlM::GetURL(UrlTyp type) {
    AppSettingM* m = AppSettingM::ST();
    // Until the settings are loaded there is not even an error link, so callers get an empty
    // string.
    if (!m || !m->Dat) return {};
    return GetURL(type, *m->Dat, Useful::OSID(), Useful::SysVerF(), pf::DeviceInfo::appIdentifier(),
                  IosStoreId());
}
