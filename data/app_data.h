#pragma once
// AppData: the one record of the user's settings and the app's small bookkeeping (launch counters,
// last content, review and update prompt state). The preferences manager holds the run's instance
// (PrefsM::ST()->Dat); owners of a setting read and write its field directly.
//
// JSON form: one compact object with the members below in declaration order (Date and ReviewDate
// are not written; they travel as the texts dt and reviewDt). Reading is tolerant: members may come
// in any order, missing or mistyped members keep their defaults, unknown members are ignored.
// The hooks keep the dates and their texts in step and stamp the app version (see below).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/quib_extensions.h"
#include "platform/storage/json.h"

// UTC, whole seconds; stored as "yyyy-MM-ddTHH:mm:ss", the minimum date meaning "never".
using DateTime = QuibExtensions::DateTime;

DateTime UtcNow();

struct AppData {
    DateTime Date = QuibExtensions::MinDate();  // time of the last save (UTC); in JSON as dt
    std::string dt = "0001-01-01T00:00:00";
    std::string Ver;      // app version that last saved the record
    int32_t LchCnt = 0;   // launches since installation
    int32_t LchCntV = 0;  // launches of the current app version
    std::string SkipUpdateVer;
    std::string LastContID;
    bool DebugShowMenuBtn = false;
    bool DebugShowFPS = false;
    bool DebugHideScBtns = false;
    bool DebugDisableSafeArea = false;
    bool DebugDisableTestAds = false;
    std::string Lang;  // empty: follow the system language
    bool NeverSleep = false;
    bool HideBtns = false;
    bool Haptic = true;
    float VolSE = 1;
    float VolBG = 1;
    float Tilt = 1;
    float AutoTapFrequency = 0;  // 0 is off
    int32_t DrawQMode = 0;       // QualityM::Mode as its number; 0 is Auto
    int32_t DrawQAuto = 0;
    std::string ReviewVer;
    DateTime ReviewDate = QuibExtensions::MinDate();  // in JSON as reviewDt
    std::string reviewDt = "0001-01-01T00:00:00";

    // Before writing: Date = now, dt and reviewDt from the dates, Ver = the running version.
    void OnBeforeSerialize(DateTime nowUtc, std::string_view appVersion);
    // After reading: dates from their texts (the minimum date when a text does not parse), and
    // LchCntV = 0 when the record was saved by another version.
    void OnAfterDeserialize(std::string_view appVersion);
    // The same with the clock and the version of this build.
    void OnBeforeSerialize();
    void OnAfterDeserialize();

    // The members as they stand, without running a hook.
    void WriteJson(pf::OrderedJson& out) const;
    // Overwrites the members present in `obj` with a fitting type; true when `obj` is an object.
    bool ReadJson(const pf::Json& obj);

    // Runs the before-writing hook and returns the JSON text.
    std::string ToJson(DateTime nowUtc, std::string_view appVersion);
    std::string ToJson();
    // A record read from JSON text with the after-reading hook run; nullopt when the text is empty,
    // not JSON or not an object.
    static std::optional<AppData> FromJson(std::string_view json, std::string_view appVersion);

    // The running app version of this build.
    static std::string_view BuildVersion();
};
