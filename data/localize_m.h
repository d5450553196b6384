#pragma once
// LocalizeM: the localization table, the current language and the language-changed event.
//
// A whole-app manager on the persistent manager object. On first resolve (and when enabled while
// the table has no default language yet) it merges the built-in table (resource "Localization"),
// then the last downloaded table (key-value store entry "Localization"), picks the language (the
// preference, else the system language, else English) and starts a download of the sheet, at most
// once every 180 s of real time; also when the app returns to the foreground. A download that
// differs from the stored copy and reads cleanly is stored and merged; the event is raised once.
// A download that does not read (not UTF-8, a quote left open, no default-language header) is
// dropped whole and not stored.
//
// A run language (--lang) wins over the preference and is never written to it.
// Main thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/h_callback.h"
#include "core/ston_base.h"
#include "data/localize_csv.h"

class LocalizeM : public StonBehaviour<LocalizeM> {
public:
    static constexpr std::string_view DEF_LANG_EN = "English";
    static constexpr std::string_view FILE_NAME = "Localization";
    static constexpr std::string_view PKEY_NAME = "Localization";
    static constexpr float DOWNLOAD_SPAN = 180.f;
    static constexpr std::string_view LOC_TAB_ID = "0";

    const std::string& Lang() const { return _lang_; }
    const std::string& SysLang();
    const LocalizeTable& Table() const { return _langDict; }
    // Language names in table order.
    std::vector<std::string> Langs() const;

    // The text of `key` in the current language; nullopt when missing or stored as none.
    std::optional<std::string> Get(std::string_view key) const;
    std::optional<std::string> TryGet(std::string_view key) const { return Get(key); }
    std::optional<std::string> TryGet(std::string_view key, std::string_view spareKey) const;
    // The text with {0}, {1}, ... replaced by args; nullopt when the key is missing.
    std::optional<std::string> Fmat(std::string_view key, const std::vector<std::string>& args) const;

    void ChageLang(bool isUp);
    void ResetLangDefault();
    void setLang(std::string v);

    // Starts a download unless one started less than DOWNLOAD_SPAN ago (or isForce).
    void downloadCSV(bool isForce);
    // What a finished download does with its text (public for the download tests).
    void onDownloaded(const std::string& text);
    std::string url() const;

    static void AddEvtLocalizeChanged(const HCallback<>& func) { s_evtLocalizeChange.Add(func); }
    static void RemEvtLocalizeChanged(const HCallback<>& func) { s_evtLocalizeChange.Rem(func); }

    // --lang: a language name for this run only ("" clears it).
    static void SetRunLang(std::string name) { s_runLang = std::move(name); }
    // Maps "ja", "zh-Hans", "pt-BR", "Korean", ... to a language name; "" when unknown.
    static std::string LangFromCode(std::string_view code);

    // Convenience for labels: the text, or `fallback` when there is no manager or no text.
    static std::string Text(std::string_view key, std::string_view fallback = {});

    static void ResetForTests();

protected:
    void initedSton() override { init(); }
    void Created_Ston() override {}
    void Enabled_Ston() override { init(); }
    void Destroyed_Ston() override;
    void OnApplicationPause(bool paused) override;

private:
    void init();
    void readCSV(std::string_view csv) { ReadLocalizeCsv(csv, _langDict, DEF_LANG_EN); }
    void raiseChanged() { s_evtLocalizeChange.Invoke(); }

    std::string _lang_ = std::string(DEF_LANG_EN);
    LocalizeTable _langDict;
    std::optional<std::string> _sys_;
    float _preDLTime = -9999.f;

    static inline HEvent<> s_evtLocalizeChange;
    static inline std::string s_runLang;
};
