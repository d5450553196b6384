/*
 * Moves the preferences record between AppData and its encrypted store entry, where the launch
 * counters go up only in Load, so Read and StoredJson can look at the entry without counting a
 * launch.
 */
#include "data/prefs_storage.h"

#include "data/enc_str.h"
#include "slosh/build_settings.h"

#include <limits>
#include <type_traits>

std::string_view PrefsStorage::PREFS_KEY() {
    return slosh::build::kPrefsKey;
}

AppData PrefsStorage::Read(pf::KeyValueStore& store, std::string_view appVersion) {
    const std::string json = EncStr::DecData(store.Get(PREFS_KEY()), ENC_HEAD_PRFS);
    return AppData::FromJson(json, appVersion).value_or(AppData{});
}

AppData PrefsStorage::Load(pf::KeyValueStore& store, std::string_view appVersion) {
    AppData d = Read(store, appVersion);
    // A stored count at the top of its range stays there instead of wrapping to negative.
    const auto countLaunch = [](auto& n) {
        // Testing before the increment matters because signed overflow is undefined; a count
        // already at its maximum is left as it is.
        if (n < std::numeric_limits<std::remove_reference_t<decltype(n)>>::max()) ++n;
    };
    countLaunch(d.LchCnt);
    countLaunch(d.LchCntV);
    return d;
}

bool PrefsStorage::Save(pf::KeyValueStore& store, AppData& dat, bool flush, DateTime nowUtc,
                        std::string_view appVersion) {
    const std::string json = dat.ToJson(nowUtc, appVersion);
    bool ok = store.Set(PREFS_KEY(), EncStr::EncData(json, ENC_HEAD_PRFS));
    // Flush() stands first so that it runs even when Set failed; the result is still true only if
    // both succeeded.
    if (flush) ok = store.Flush() && ok;
    return ok;
}

std::string PrefsStorage::StoredJson(pf::KeyValueStore& store) {
    std::string json = EncStr::DecData(store.Get(PREFS_KEY()), ENC_HEAD_PRFS);
    // Text that does not parse as a JSON object is turned into "", so a caller need not parse it
    // again to detect a bad entry.
    return pf::ParseJsonObject(json) ? json : std::string{};
}
