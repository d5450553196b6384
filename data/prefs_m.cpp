/*
 * Routes the lifecycle callbacks into load() and save(), with every save passing through the
 * subscribers first so that their changes to Dat reach the store.
 */
#include "data/prefs_m.h"

#include "core/useful.h"
#include "platform/storage/key_value_store.h"

void PrefsM::initedSton() {
    load();
}

void PrefsM::Enabled_Ston() {
    // Loading over an existing record would count a second launch and drop field changes not yet
    // saved.
    if (!Dat) load();
}

void PrefsM::Destroyed_Ston() {
    s_evtSaveData.Reset();
}

void PrefsM::OnApplicationPause(bool paused) {
    if (paused && Dat) save(true);
}

void PrefsM::OnApplicationQuit() {
    if (Dat) save(false);
}

void PrefsM::SaveData(bool isHard) {
    if (Dat) save(isHard);
}

void PrefsM::load() {
    Dat = PrefsStorage::Load(pf::KeyValueStore::Shared(), Useful::AppVersion());
}

void PrefsM::save(bool isHard) {
    s_evtSaveData.Invoke();
    // A subscriber may have cleared the record.
    if (!Dat) return;
    PrefsStorage::Save(pf::KeyValueStore::Shared(), *Dat, isHard, UtcNow(), Useful::AppVersion());
}

std::string PrefsM::DumpPrefs() {
    return PrefsStorage::StoredJson(pf::KeyValueStore::Shared());
}
