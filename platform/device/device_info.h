#pragma once
// What the app may ask about the device and itself: model, type, operating system, system language,
// the application identifier and version, and internet reachability. Main thread only.
// Each value can be overridden (the virtual device, tests); an override of "" clears it.
#include <string>

namespace pf {

enum class DeviceType { Unknown, Handheld, Console, Desktop };
enum class NetReachability { NotReachable, ReachableViaCarrier, ReachableViaLocalArea };

class DeviceInfo {
public:
    static std::string deviceModel();
    static DeviceType deviceType();
    static std::string operatingSystem();  // e.g. "Linux 6.1.0-13-amd64"
    // The system language as a name of the platform's list ("English", "Japanese",
    // "ChineseSimplified", ..., "Unknown").
    static std::string systemLanguage();
    static std::string appIdentifier();  // reverse-domain id of the build
    static std::string appVersion();
    // Asked of the system each call (cheap: a scan of the network interfaces) unless overridden.
    static NetReachability internetReachability();

    static void OverrideModel(std::string model);
    static void OverrideType(DeviceType type);
    static void OverrideOperatingSystem(std::string os);
    static void OverrideLanguage(std::string language);
    static void OverrideReachability(NetReachability r);
    static void Reset();  // drop every override
};

// Maps a POSIX locale ("ja_JP.UTF-8", "zh_TW", "pt-BR", "C") to a language name of the list.
std::string LanguageFromLocale(const std::string& locale);

}  // namespace pf
