/*
 * Keeps the current language and its texts, fed by a built-in CSV, the copy stored from an earlier
 * download, and a new download. init() fills the table, picks a language and asks for a download,
 * whose text onDownloaded() merges and stores when it arrives. Language choices pass through
 * setLang(), which settles on a language the table has, saves it and raises the change. Lookups
 * read the current language alone; default texts were already filled in when the CSV was merged.
 */
#include "data/localize_m.h"

#include <algorithm>
#include <cctype>

#include "data/downloader.h"
#include "data/prefs_m.h"
#include "platform/device/device_info.h"
#include "platform/scene/time.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/resources.h"

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return out;
}

}  // namespace

const std::string& LocalizeM::SysLang() {
    if (!_sys_) _sys_ = pf::DeviceInfo::systemLanguage();
    return *_sys_;
}

std::vector<std::string> LocalizeM::Langs() const {
    std::vector<std::string> out;
    for (const LocalizeLang& l : _langDict.langs) out.push_back(l.name);
    return out;
}

// nullopt stands for three cases: the current language is not in the table, the key is missing, or
// the key exists with no text.
std::optional<std::string> LocalizeM::Get(std::string_view key) const {
    const LocalizeLang* lang = _langDict.Find(_lang_);
    if (!lang) return std::nullopt;
    auto it = lang->texts.find(std::string(key));
    if (it == lang->texts.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> LocalizeM::TryGet(std::string_view key, std::string_view spareKey) const {
    const LocalizeLang* lang = _langDict.Find(_lang_);
    // The spare key is used only when key is absent; a key present without text still gives
    // nullopt.
    if (lang && lang->texts.count(std::string(key))) return Get(key);
    return Get(spareKey);
}

std::optional<std::string> LocalizeM::Fmat(std::string_view key, const std::vector<std::string>& args) const {
    const auto text = Get(key);
    if (!text) return std::nullopt;
    return FormatComposite(*text, args);
}

void LocalizeM::ChageLang(bool isUp) {
    const int count = static_cast<int>(_langDict.langs.size());
    if (count == 0) return;
    // Wraps both ways. With 3 languages, going down from 0 gives -1, which becomes 2; going up
    // from 2 gives 3, which becomes 0.
    int i = _langDict.IndexOf(_lang_) + (isUp ? 1 : -1);
    i %= count;
    if (i < 0) i += count;
    setLang(_langDict.langs[static_cast<size_t>(i)].name);
}

void LocalizeM::ResetLangDefault() {
    setLang(SysLang());
}

void LocalizeM::setLang(std::string v) {
    // An unknown or empty name falls back to the device's language, then to the default.
    if (!_langDict.Has(v)) v = _langDict.Has(SysLang()) ? SysLang() : std::string(DEF_LANG_EN);
    if (v == _lang_) return;
    _lang_ = v;
    // A run language is not the user's choice: the stored preference stays as it was.
    if (s_runLang.empty())
        if (PrefsM* p = PrefsM::ST(); p && p->Dat) p->Dat->Lang = v;
    raiseChanged();
}

void LocalizeM::init() {
    // The default language doubles as the mark that init has run, which is why it is inserted
    // below when neither source supplied it.
    if (_langDict.Has(DEF_LANG_EN)) return;
    if (const auto builtIn = pf::Resources::LoadText(FILE_NAME)) readCSV(*builtIn);
    readCSV(pf::KeyValueStore::Shared().Get(PKEY_NAME));
    if (!_langDict.Has(DEF_LANG_EN))
        _langDict.langs.insert(_langDict.langs.begin(), {std::string(DEF_LANG_EN), {}});
    // The run language goes before the stored preference. With neither, want stays empty and
    // setLang picks the fallback.
    std::string want = s_runLang;
    if (want.empty())
        if (PrefsM* p = PrefsM::ST(); p && p->Dat) want = p->Dat->Lang;
    setLang(want);
    downloadCSV(false);
}

std::string LocalizeM::url() const {
    return Downloader::SheetUrl(LOC_TAB_ID);
}

void LocalizeM::downloadCSV(bool isForce) {
    const float now = pf::Time::realtimeSinceStartup();
    if (!isForce && now - _preDLTime < DOWNLOAD_SPAN) return;
    const std::string u = url();
    if (u.empty()) return;  // no sheet host: built-in and stored texts only
    // Set when a request starts, so a failed download also waits out DOWNLOAD_SPAN, while a
    // missing host does not use it up.
    _preDLTime = now;
    // The answer comes in a later frame, when this object may be gone; the handle is checked
    // before use.
    const pf::Handle<LocalizeM> self(this);
    Downloader::Download(u, [self](const std::string& text) {
        if (LocalizeM* m = self.Get()) m->onDownloaded(text);
    });
}

void LocalizeM::onDownloaded(const std::string& text) {
    pf::KeyValueStore& store = pf::KeyValueStore::Shared();
    if (text == store.Get(PKEY_NAME)) return;
    // Read into a copy first: a table that does not read is neither stored nor merged.
    LocalizeTable next = _langDict;
    if (ReadLocalizeCsv(text, next, DEF_LANG_EN) != LocalizeCsvResult::Merged) return;
    if (!next.Has(DEF_LANG_EN)) return;
    store.Set(PKEY_NAME, text);
    // Must be read before the merged table replaces the old one.
    const bool hadSys = _langDict.Has(SysLang());
    _langDict = std::move(next);
    const std::string before = _lang_;
    // When the merge first brings the device's language, it replaces the current choice unless a
    // run language is set. Otherwise the current language is set again, because a "public" row may
    // have removed it.
    if (!hadSys && _langDict.Has(SysLang()) && s_runLang.empty())
        setLang(SysLang());
    else
        setLang(_lang_);
    // setLang raises the change only when the language differs; the texts are new either way, so
    // listeners are told here.
    if (_lang_ == before) raiseChanged();
}

void LocalizeM::OnApplicationPause(bool paused) {
    if (!paused) downloadCSV(false);
}

void LocalizeM::Destroyed_Ston() {
    s_evtLocalizeChange.Reset();
}

std::string LocalizeM::LangFromCode(std::string_view code) {
    // A full name ("Korean", "ChineseTraditional") or a code or locale ("ko", "zh-Hant", "pt_BR").
    static constexpr std::string_view kNames[] = {
        "English", "Japanese", "ChineseSimplified", "ChineseTraditional", "Korean", "Spanish",
        "French",  "German",   "Portuguese"};
    // Full names match in any letter case, so "korean" gives "Korean"; other input is treated as a
    // locale, and an unknown one gives "".
    for (const std::string_view name : kNames)
        if (lower(name) == lower(code)) return std::string(name);
    const std::string viaLocale = pf::LanguageFromLocale(std::string(code));
    return viaLocale == "Unknown" ? std::string() : viaLocale;
}

std::string LocalizeM::Text(std::string_view key, std::string_view fallback) {
    if (LocalizeM* m = ST())
        if (auto t = m->Get(key)) return *t;
    return std::string(fallback);
}

void LocalizeM::ResetForTests() {
    s_evtLocalizeChange.Reset();
    s_runLang.clear();
}
