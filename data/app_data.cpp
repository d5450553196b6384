/*
 * Turns the settings record into JSON text and back. Both directions walk one member list, so
 * names and order cannot drift apart. Saving runs the hook first, which refreshes the date texts
 * and the version, then writes the members. Loading fills a fresh record and then runs the
 * opposite hook, which rebuilds the dates from those texts.
 */
#include "data/app_data.h"

#include <type_traits>

#include "slosh/build_settings.h"

namespace {

// One list of the JSON members in declaration order, shared by the writer and the reader.
template <class Record, class F>
void visitJsonMembers(Record& d, F&& f) {
    // A member missing from this list is neither saved nor loaded. Renaming a key makes ReadJson
    // miss the value in records already saved.
    f("dt", d.dt);
    f("Ver", d.Ver);
    f("LchCnt", d.LchCnt);
    f("LchCntV", d.LchCntV);
    f("SkipUpdateVer", d.SkipUpdateVer);
    f("LastContID", d.LastContID);
    f("DebugShowMenuBtn", d.DebugShowMenuBtn);
    f("DebugShowFPS", d.DebugShowFPS);
    f("DebugHideScBtns", d.DebugHideScBtns);
    f("DebugDisableSafeArea", d.DebugDisableSafeArea);
    f("DebugDisableTestAds", d.DebugDisableTestAds);
    f("Lang", d.Lang);
    f("NeverSleep", d.NeverSleep);
    f("HideBtns", d.HideBtns);
    f("Haptic", d.Haptic);
    f("VolSE", d.VolSE);
    f("VolBG", d.VolBG);
    f("Tilt", d.Tilt);
    f("AutoTapFrequency", d.AutoTapFrequency);
    f("DrawQMode", d.DrawQMode);
    f("DrawQAuto", d.DrawQAuto);
    f("ReviewVer", d.ReviewVer);
    f("reviewDt", d.reviewDt);
}

}  // namespace

// Fractions are dropped because the stored text holds whole seconds, so a saved date reads back
// equal.
DateTime UtcNow() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

void AppData::OnBeforeSerialize(DateTime nowUtc, std::string_view appVersion) {
    Date = nowUtc;
    dt = QuibExtensions::ToStrH(Date);
    reviewDt = QuibExtensions::ToStrH(ReviewDate);
    Ver = appVersion;
}

void AppData::OnAfterDeserialize(std::string_view appVersion) {
    Date = QuibExtensions::ToDateH(dt);
    ReviewDate = QuibExtensions::ToDateH(reviewDt);
    // A record with Ver 1.2 loaded by version 1.3 restarts this count at 0 while LchCnt keeps its
    // value. Ver itself stays 1.2 until the next save.
    if (Ver != appVersion) LchCntV = 0;
}

// Useful's JSON templates look for hooks without arguments, so these overloads supply the clock
// and the build version.
void AppData::OnBeforeSerialize() {
    OnBeforeSerialize(UtcNow(), BuildVersion());
}
void AppData::OnAfterDeserialize() {
    OnAfterDeserialize(BuildVersion());
}

void AppData::WriteJson(pf::OrderedJson& out) const {
    out = pf::OrderedJson::object();
    visitJsonMembers(*this, [&out](const char* name, const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>)
            out[name] = pf::FloatForJson(v);
        else
            out[name] = v;
    });
}

bool AppData::ReadJson(const pf::Json& obj) {
    if (!obj.is_object()) return false;
    visitJsonMembers(*this, [&obj](const char* name, auto& v) { pf::ReadField(obj, name, v); });
    return true;
}

std::string AppData::ToJson(DateTime nowUtc, std::string_view appVersion) {
    OnBeforeSerialize(nowUtc, appVersion);
    pf::OrderedJson j;
    WriteJson(j);
    return pf::DumpJson(j);
}

std::string AppData::ToJson() {
    return ToJson(UtcNow(), BuildVersion());
}

std::optional<AppData> AppData::FromJson(std::string_view json, std::string_view appVersion) {
    const auto obj = pf::ParseJsonObject(json);
    if (!obj) return std::nullopt;
    AppData d;
    d.ReadJson(*obj);
    d.OnAfterDeserialize(appVersion);
    return d;
}

std::string_view AppData::BuildVersion() {
    return slosh::build::kAppVersion;
}
