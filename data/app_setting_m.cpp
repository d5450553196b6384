/*
 * Layers the built-in settings, the backup and the download into one record, each merged over the
 * one before. Start-up handles the first two at once, while the download arrives later through a
 * callback. The text in _bkupJson is both what was last stored and the yardstick for deciding
 * whether a download changed anything.
 */
#include "data/app_setting_m.h"

#include "core/useful.h"
#include "data/csv_to_json.h"
#include "data/downloader.h"
#include "data/enc_str.h"
#include "platform/scene/time.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/resources.h"
#include "slosh/build_settings.h"

std::string_view AppSettingM::BACKUP_NAME() {
    return slosh::build::kBackupName;
}

std::string AppSettingM::SettingTabId() {
    return slosh::build::kSettingTabId;
}

std::optional<std::string> AppSettingM::csvToJson(std::string_view csv) {
    return CsvCellToJson(csv);
}

std::string AppSettingM::url() const {
    return Downloader::SheetUrl(SettingTabId());
}

void AppSettingM::init() {
    if (Dat) return;
    const auto bytes = pf::Resources::LoadBytes(INCLUDE_FILE_NAME);
    _defJson = bytes ? EncStr::DecDataFrByte(*bytes, ENC_HEAD_DEFT) : std::string();
    // A missing resource gives empty text, for which JsonToData returns a default record, so Dat
    // is filled from here on.
    Dat = Useful::JsonToData<AppSetting>(_defJson);
    _bkupJson = readBackup();
    if (!_bkupJson.empty() && JsonNestingDepth(_bkupJson) <= MAX_JSON_DEPTH)
        Useful::JsonToDataOverwrite(_bkupJson, *Dat);
    downloadData();
}

std::string AppSettingM::readBackup() const {
    if (isBackupToFile) return Useful::readJsonFromFile(Useful::PPath(BACKUP_NAME()), ENC_HEAD_BKUP);
    return EncStr::DecData(pf::KeyValueStore::Shared().Get(BACKUP_NAME()), ENC_HEAD_BKUP);
}

void AppSettingM::downloadData() {
    const float now = pf::Time::realtimeSinceStartup();
    if (now - _preDLTime < DOWNLOAD_SPAN) return;
    const std::string u = url();
    if (u.empty()) return;  // no sheet host: defaults and backup only
    // Stamped after the URL test, so a call without a URL does not use up the span.
    _preDLTime = now;
    // The manager may be gone when the download ends; the handle then yields null and the text is
    // dropped.
    const pf::Handle<AppSettingM> self(this);
    Downloader::Download(u, [self](const std::string& text) {
        if (AppSettingM* m = self.Get()) m->onDownloaded(text);
    });
}

void AppSettingM::onDownloaded(const std::string& text) {
    if (!Dat) return;
    const auto json = csvToJson(text);
    if (!json || json->empty() || JsonNestingDepth(*json) > MAX_JSON_DEPTH) return;
    if (!Useful::JsonToDataOverwrite(*json, *Dat)) return;
    const std::string newJson = Useful::ToJson(*Dat);
    if (newJson == _bkupJson) return;
    // Saving first means a listener that reads bkupJson() already sees the new text.
    saveBkupJson(newJson);
    s_evtNewDataLoaded.Invoke();
}

void AppSettingM::saveBkupJson(const std::string& newJson) {
    if (isBackupToFile)
        Useful::saveJsonToFile(newJson, Useful::PPath(BACKUP_NAME()), ENC_HEAD_BKUP);
    else
        pf::KeyValueStore::Shared().Set(BACKUP_NAME(), EncStr::EncData(newJson, ENC_HEAD_BKUP));
    _bkupJson = newJson;
}
