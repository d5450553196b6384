/*
 * Checks how a locale string becomes a language name, and that overridden device values win until
 * Reset. The overrides are shared static state, so a test that sets them has to reset them.
 */
#include "platform/device/device_info.h"

#include <gtest/gtest.h>

namespace pf {
namespace {

// Both separators work and an encoding suffix is dropped. Chinese is the case where the region
// decides: CN gives simplified, TW and HK traditional.
TEST(LanguageFromLocale, MapsLocalesToPlatformNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"ja_JP.UTF-8", "Japanese"},      {"en_US", "English"},           {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_TW", "ChineseTraditional"},  {"zh-HK", "ChineseTraditional"}, {"pt-BR", "Portuguese"},
        {"nb_NO", "Norwegian"},           {"hr_HR", "SerboCroatian"},      {"C", "Unknown"},
        {"", "Unknown"},                  {"xx_YY", "Unknown"},
    };
    for (const auto& [locale, name] : cases) EXPECT_EQ(LanguageFromLocale(locale), name) << locale;
}

TEST(DeviceInfo, OverridesWinAndResetRestores) {
    DeviceInfo::OverrideLanguage("Japanese");
    DeviceInfo::OverrideReachability(NetReachability::NotReachable);
    DeviceInfo::OverrideOperatingSystem("iOS 13.4.1");
    EXPECT_EQ(DeviceInfo::systemLanguage(), "Japanese");
    EXPECT_EQ(DeviceInfo::internetReachability(), NetReachability::NotReachable);
    EXPECT_EQ(DeviceInfo::operatingSystem(), "iOS 13.4.1");
    DeviceInfo::Reset();
    EXPECT_NE(DeviceInfo::operatingSystem(), "iOS 13.4.1");
    // The real language depends on the machine, so only a non-empty answer is required.
    EXPECT_FALSE(DeviceInfo::systemLanguage().empty());
    // The identifier comes from the build and always has the reverse-domain form.
    EXPECT_NE(DeviceInfo::appIdentifier().find('.'), std::string::npos);
    EXPECT_FALSE(DeviceInfo::appVersion().empty());
}

}  // namespace
}  // namespace pf
