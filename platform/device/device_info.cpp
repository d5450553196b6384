/*
 * Answers questions about the device from three sources: overrides held in one process-wide
 * record, the operating system, and build-time macros. Getters for overridable values look at the
 * record first and fall back to a fixed default or a system query. The system language comes from
 * the locale environment variables, which a small parser maps to a language name. Nothing is
 * cached, so a changed override shows on the next call.
 */
#include "platform/device/device_info.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <utility>

#ifndef SLOSH_APP_ID
#define SLOSH_APP_ID "com.example.slosh"
#endif
#ifndef SLOSH_APP_VERSION
#define SLOSH_APP_VERSION "0.0.0"
#endif

namespace pf {
namespace {

struct Overrides {
    std::optional<std::string> model, os, language;
    std::optional<DeviceType> type;
    std::optional<NetReachability> reach;
};

Overrides& O() {
    static Overrides o;
    return o;
}

// The model, system and language overrides pass through here, so an empty string restores the real
// value. Type and reachability have no empty value; only Reset drops them.
void setOrClear(std::optional<std::string>& slot, std::string v) {
    if (v.empty()) slot.reset();
    else slot = std::move(v);
}

// Any interface that is up, not loopback and carries an IPv4 or IPv6 address counts as a route out.
bool hasNonLoopbackInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // An interface without an address has a null ifa_addr, so this test must come before
        // sa_family is read.
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
        const int fam = a->ifa_addr->sa_family;
        found = fam == AF_INET || fam == AF_INET6;
    }
    freeifaddrs(list);
    return found;
}

}  // namespace

// Splits off the leading letters as the language and the letters or digits after '_' or '-' as the
// region; the rest is ignored. "zh_TW.UTF-8" gives "zh" and "TW", hence ChineseTraditional, while
// "pt-BR" gives "pt" and Portuguese. The region matters for Chinese only.
std::string LanguageFromLocale(const std::string& locale) {
    std::string lang, region;
    size_t i = 0;
    while (i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])))
        lang += char(std::tolower(static_cast<unsigned char>(locale[i++])));
    if (i < locale.size() && (locale[i] == '_' || locale[i] == '-')) {
        ++i;
        while (i < locale.size() && std::isalnum(static_cast<unsigned char>(locale[i])))
            region += char(std::toupper(static_cast<unsigned char>(locale[i++])));
    }
    // The table has no Chinese entry, so it is settled here; a bare "zh" or any other region, such
    // as "CN", means Simplified.
    if (lang == "zh") {
        return (region == "TW" || region == "HK" || region == "MO" || region == "HANT") ? "ChineseTraditional"
                                                                                         : "ChineseSimplified";
    }
    static const std::pair<const char*, const char*> kTable[] = {
        {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"},
        {"bg", "Bulgarian"}, {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},
        {"nl", "Dutch"},     {"en", "English"},    {"et", "Estonian"},   {"fo", "Faroese"},
        {"fi", "Finnish"},   {"fr", "French"},     {"de", "German"},     {"el", "Greek"},
        {"he", "Hebrew"},    {"iw", "Hebrew"},     {"is", "Icelandic"},  {"id", "Indonesian"},
        {"in", "Indonesian"}, {"it", "Italian"},   {"ja", "Japanese"},   {"ko", "Korean"},
        {"lv", "Latvian"},   {"lt", "Lithuanian"}, {"no", "Norwegian"},  {"nb", "Norwegian"},
        {"nn", "Norwegian"}, {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},
        {"ru", "Russian"},   {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"},
        {"sh", "SerboCroatian"}, {"sk", "Slovak"}, {"sl", "Slovenian"},  {"es", "Spanish"},
        {"sv", "Swedish"},   {"th", "Thai"},       {"tr", "Turkish"},    {"uk", "Ukrainian"},
        {"vi", "Vietnamese"}, {"hu", "Hungarian"},
    };
    // The whole code must match: "fil" does not match "fi" and ends as Unknown.
    for (const auto& [code, name] : kTable)
        if (lang == code) return name;
    return "Unknown";
}

std::string DeviceInfo::deviceModel() { return O().model.value_or("Desktop"); }
DeviceType DeviceInfo::deviceType() { return O().type.value_or(DeviceType::Desktop); }

std::string DeviceInfo::operatingSystem() {
    if (O().os) return *O().os;
    utsname u{};
    if (uname(&u) != 0) return "Unknown";
    return std::string(u.sysname) + " " + u.release;
}

std::string DeviceInfo::systemLanguage() {
    if (O().language) return *O().language;
    // The usual POSIX precedence: LC_ALL, then LC_MESSAGES, then LANG.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // An empty variable counts as unset. The first non-empty one decides, even when its
        // language is unknown, so LC_ALL=xx yields Unknown without a look at LANG.
        if (v && *v) {
            // "C.UTF-8" parses to the language "c", which is not in the table, and the "C." prefix
            // then turns Unknown into English.
            const std::string name = LanguageFromLocale(v);
            // "C" and "POSIX" carry no language; the system default is English then.
            return name == "Unknown" && (std::string(v) == "C" || std::string(v).rfind("C.", 0) == 0 ||
                                         std::string(v) == "POSIX")
                       ? "English"
                       : name;
        }
    }
    return "English";
}

std::string DeviceInfo::appIdentifier() { return SLOSH_APP_ID; }
std::string DeviceInfo::appVersion() { return SLOSH_APP_VERSION; }

NetReachability DeviceInfo::internetReachability() {
    if (O().reach) return *O().reach;
    // An interface that is up shows a possible route, not that a host answers. ReachableViaCarrier
    // is returned only through an override.
    return hasNonLoopbackInterface() ? NetReachability::ReachableViaLocalArea : NetReachability::NotReachable;
}

void DeviceInfo::OverrideModel(std::string model) { setOrClear(O().model, std::move(model)); }
void DeviceInfo::OverrideType(DeviceType type) { O().type = type; }
void DeviceInfo::OverrideOperatingSystem(std::string os) { setOrClear(O().os, std::move(os)); }
void DeviceInfo::OverrideLanguage(std::string language) { setOrClear(O().language, std::move(language)); }
void DeviceInfo::OverrideReachability(NetReachability r) { O().reach = r; }
void DeviceInfo::Reset() { O() = Overrides{}; }

}  // namespace pf
