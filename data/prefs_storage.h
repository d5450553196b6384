#pragma once
// The preferences record in the key-value store: one entry (the build's prefs key) holding AppData
// as JSON encrypted by EncStr with head length 2. This is PrefsM's storage without the manager
// around it, so that tools and tests can use it on any store. Main thread only.
//
// Reading never fails: an absent, damaged, undecryptable or unreadable entry gives a fresh record
// with defaults, and the next save overwrites it.
#include <string>
#include <string_view>

#include "data/app_data.h"
#include "platform/storage/key_value_store.h"

class PrefsStorage {
public:
    static constexpr int ENC_HEAD_PRFS = 2;
    static std::string_view PREFS_KEY();

    // The stored record as it is (defaults when there is none), counters untouched.
    static AppData Read(pf::KeyValueStore& store, std::string_view appVersion);
    // A launch: Read, then LchCnt and LchCntV go up by one.
    static AppData Load(pf::KeyValueStore& store, std::string_view appVersion);
    // Runs the before-writing hook, encrypts and stores; with `flush` the store is flushed too.
    // True when the value is committed (and flushed, if asked).
    static bool Save(pf::KeyValueStore& store, AppData& dat, bool flush, DateTime nowUtc,
                     std::string_view appVersion);
    // The stored entry decrypted to its JSON text, or "" when there is no readable record.
    static std::string StoredJson(pf::KeyValueStore& store);
};
