#pragma once
// PrefsM: keeps the preferences record (Dat) for the whole run and writes it out.
//
// A whole-app manager on the persistent manager object. The record is loaded when the singleton is
// first resolved, or when the component is enabled if it is still not loaded; every load counts a
// launch (LchCnt, LchCntV). Other parts read and write the fields of Dat directly and leave the
// writing to PrefsM: it saves with a flush when the app goes to the background and without one when
// it quits (the store commits every save either way; see pf::KeyValueStore). Save subscribers run at
// the start of every save, before the record is serialized, and may update Dat.
// Main thread only.
#include <optional>
#include <string>
#include <string_view>

#include "core/h_callback.h"
#include "core/ston_base.h"
#include "data/app_data.h"
#include "data/prefs_storage.h"

class PrefsM : public StonBehaviour<PrefsM> {
public:
    using AppData = ::AppData;
    static constexpr int ENC_HEAD_PRFS = PrefsStorage::ENC_HEAD_PRFS;
    static std::string_view PREFS_KEY() { return PrefsStorage::PREFS_KEY(); }

    // The record of the run; none until loaded.
    std::optional<AppData> Dat;

    // Writes the record out if it is loaded; with isHard the store is flushed too.
    void SaveData(bool isHard);

    static void AddEvtSaveData(const HCallback<>& func) { s_evtSaveData.Add(func); }
    static void RemEvtSaveData(const HCallback<>& func) { s_evtSaveData.Rem(func); }

    // The stored record as JSON text, for --dump-prefs: read straight from the shared store, with
    // no manager, no launch counted and nothing written. "" when there is no readable record.
    static std::string DumpPrefs();

    static void ResetForTests() { s_evtSaveData.Reset(); }

protected:
    void initedSton() override;
    void Created_Ston() override {}
    void Enabled_Ston() override;
    void Destroyed_Ston() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void load();
    void save(bool isHard);

    static inline HEvent<> s_evtSaveData;
};
