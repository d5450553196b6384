#pragma once
// AppSettingM: the remote settings (Dat) for the whole run.
//
// A whole-app manager on the persistent manager object. On first resolve (and when enabled before
// that) Dat is built from the built-in "DefaultSetting" resource (encrypted bytes), overlaid by
// the backup of the last good download, and a download of the settings tab starts; again when the
// app returns to the foreground, at most once every 180 s of real time. A download whose merged
// record differs from the backup rewrites the backup (encrypted) and raises the new-data event;
// anything that does not read as a JSON document changes nothing. Without a network or a sheet
// host the run goes on with the defaults and the backup.
// Main thread only.
#include <optional>
#include <string>
#include <string_view>

#include "core/h_callback.h"
#include "core/ston_base.h"
#include "data/app_setting.h"

class AppSettingM : public StonBehaviour<AppSettingM> {
public:
    using AppSetting = ::AppSetting;
    static constexpr float DOWNLOAD_SPAN = 180.f;
    static constexpr std::string_view INCLUDE_FILE_NAME = "DefaultSetting";
    static constexpr int ENC_HEAD_DEFT = 3;
    static constexpr int ENC_HEAD_BKUP = 4;
    // Documents nested deeper than this are refused unread.
    static constexpr int MAX_JSON_DEPTH = 16;
    static std::string_view BACKUP_NAME();

    // Backup in a data-folder file instead of the key-value store (a build choice).
    static inline bool isBackupToFile = false;
    // The settings tab of the sheet (a build setting; --sheet-host sets the host).
    static std::string SettingTabId();

    std::optional<AppSetting> Dat;

    static std::optional<std::string> csvToJson(std::string_view csv);
    std::string url() const;
    void downloadData();
    // What a finished download does with its text (public for the download tests).
    void onDownloaded(const std::string& text);
    const std::string& bkupJson() const { return _bkupJson; }

    static void AddEventNewDataLoaded(const HCallback<>& func) { s_evtNewDataLoaded.Add(func); }
    static void RemEventNewDataLoaded(const HCallback<>& func) { s_evtNewDataLoaded.Rem(func); }

    static void ResetForTests() { s_evtNewDataLoaded.Reset(); }

protected:
    void initedSton() override { init(); }
    void Created_Ston() override {}
    void Enabled_Ston() override { init(); }
    void Destroyed_Ston() override { s_evtNewDataLoaded.Reset(); }
    void OnApplicationPause(bool paused) override {
        if (!paused) downloadData();
    }

private:
    void init();
    std::string readBackup() const;
    void saveBkupJson(const std::string& newJson);

    std::string _defJson;
    std::string _bkupJson;
    float _preDLTime = -9999.f;

    static inline HEvent<> s_evtNewDataLoaded;
};
