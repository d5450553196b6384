/*
 * Moves the remote settings record between JSON and its fields, and judges whether it is fully
 * configured. ReadJson takes over only what a document brings in usable form, so fields it lacks
 * keep their earlier values, and finally holds the numbers to their ranges. WriteJson puts out the
 * sections in a fixed order under the same keys. The ok methods look for the values that mean "not
 * configured", such as negative numbers, and IsAllOK joins their answers. JsonNestingDepth stands
 * apart and works on raw text, before or without parsing.
 */
#include "data/app_setting.h"

#include <algorithm>

#include "data/store_version.h"

namespace {

// Runs read only when the key holds an object, so a missing or mistyped section leaves its fields
// as they were.
template <class F>
void readObject(const pf::Json& obj, const char* key, F&& read) {
    auto it = obj.find(key);
    if (it != obj.end() && it->is_object()) read(*it);
}

// Remote values are used as they come and kept in the backup, so one absurd document would stay
// for good (a 1e30 s quality pause keeps the draw quality from ever stepping down). Every number
// is held to a range far beyond any real setting; -1 (and any negative the document gives) stays
// at or above -1 so "not configured" still reads as such. Links and lists are bounded, and a
// version must be one the store prompts can compare.
constexpr size_t kMaxTextBytes = 2048;
constexpr size_t kMaxListEntries = 64;  // store links
constexpr size_t kMaxIgnoredVersions = 256;
constexpr int kMaxVersionPart = 99999;

// Both arguments share one T, so the limit must be written in the field's own type: 10.f for a
// float, int32_t(100) for an integer. With a limit of 10, 1e30 becomes 10 and -5 becomes -1.
template <class T>
void clampTo(T& v, T hi) {
    v = std::clamp(v, T(-1), hi);
}

// Reads into a temporary first, so a text over the limit leaves the old value whole; a link cut to
// fit would no longer lead anywhere.
void readText(const pf::Json& o, const char* key, std::string& out) {
    std::string v;
    if (pf::ReadField(o, key, v) && v.size() <= kMaxTextBytes) out = std::move(v);
}

void readVersion(const pf::Json& o, const char* key, std::string& out) {
    std::string v;
    if (!pf::ReadField(o, key, v)) return;
    const auto parsed = StoreVersion::Parse(v);
    // A part of 99999 passes and 100000 does not. A refused version leaves the previous one in
    // place.
    if (parsed &&
        std::all_of(parsed->parts.begin(), parsed->parts.end(), [](int p) { return p <= kMaxVersionPart; }))
        out = std::move(v);
}

// Replaces the whole list instead of adding to it. An unsuitable entry is skipped by itself and
// the others still count. The type test has to come first, because get_ref may only be asked for a
// string reference when the value is a string.
void readVersions(const pf::Json& arr, std::vector<std::string>& out) {
    out.clear();
    for (const pf::Json& v : arr)
        if (v.is_string() && out.size() < kMaxIgnoredVersions && v.get_ref<const std::string&>().size() <= 32)
            out.push_back(v.get<std::string>());
}

// Works on the whole record, not just on the fields a document brought, so the ranges hold after
// each read whatever was there before.
void clampRanges(AppSetting& s) {
    AppSetting::LoadingData& l = s.Loading;
    clampTo(l.FadeinDur, 10.f);             // seconds
    clampTo(l.WorkTime, 10.f);              // seconds
    clampTo(l.ProgBarSpd, 1000.f);          // above 1 / step the bar fills in one step anyway
    clampTo(l.QualityCheckSkipTime, 60.f);  // seconds
    AppSetting::ReviewData& r = s.Review;
    clampTo(r.LchCntVer, int32_t(1000));    // launches
    clampTo(r.TodayEvtCnt, int32_t(1000));  // events in a run
    clampTo(r.SpanDays, int32_t(3650));     // days
    AppSetting::AdData& a = s.Ads;
    clampTo(a.LoadRetryCnt, int32_t(100));
    // The list holds pointers so that clampTo changes the fields themselves; a list of floats
    // would clamp copies.
    for (float* span : {&a.LoadRetrySpan, &a.LoadRetryCoolTime, &a.IStitialSpanFirst, &a.IStitialSpan,
                        &a.IStitialSpanComeback})
        clampTo(*span, 86400.f);  // seconds: a day
    // Leaves three states: -1 for not configured, 0 and 1. A 7 from the document becomes 1.
    for (int32_t* flag : {&a.IsShowAtPtclReset, &a.IsShowAtChangePtcl, &a.IsShowAtMenuClose})
        clampTo(*flag, int32_t(1));
    for (AppSetting::UrlData& u : s.URLs) clampTo(u.OSVer, 1000.f);
}

void write(pf::OrderedJson& o, const char* k, float v) {
    o[k] = pf::FloatForJson(v);
}
void write(pf::OrderedJson& o, const char* k, int32_t v) {
    o[k] = v;
}
void write(pf::OrderedJson& o, const char* k, const std::string& v) {
    o[k] = v;
}

pf::OrderedJson toJson(const AppSetting::UrlData& u) {
    pf::OrderedJson o = pf::OrderedJson::object();
    write(o, "OSID", u.OSID);
    write(o, "OSVer", u.OSVer);
    write(o, "Review", u.Review);
    write(o, "Update", u.Update);
    write(o, "Apps", u.Apps);
    return o;
}

void readUrl(const pf::Json& o, AppSetting::UrlData& u) {
    readText(o, "OSID", u.OSID);
    pf::ReadField(o, "OSVer", u.OSVer);
    readText(o, "Review", u.Review);
    readText(o, "Update", u.Update);
    readText(o, "Apps", u.Apps);
}

}  // namespace

// An empty ignore list is a valid setting, so the flag, not the list's size, tells whether a
// document delivered one.
bool AppSetting::UpdateData::ok() const {
    return NewestVer != "0.0.1" && IgnoreUpdateUnder != "0.0.1" && hasIgnoreList;
}
// Zero counts as configured here; only a negative value does not.
bool AppSetting::LoadingData::ok() const {
    return FadeinDur >= 0 && WorkTime >= 0 && ProgBarSpd >= 0 && QualityCheckSkipTime >= 0;
}
bool AppSetting::ReviewData::ok() const {
    return LchCntVer >= 0 && TodayEvtCnt >= 0 && SpanDays >= 0;
}
bool AppSetting::AdData::ok() const {
    return LoadRetryCnt >= 0 && LoadRetrySpan >= 0 && LoadRetryCoolTime >= 0 && IStitialSpanFirst >= 0 &&
           IStitialSpan >= 0 && IStitialSpanComeback >= 0 && IsShowAtPtclReset >= 0 &&
           IsShowAtChangePtcl >= 0 && IsShowAtMenuClose >= 0;
}
// The two texts follow different rules: Twitter may be empty but not "-", while URLForErr must
// have content.
bool AppSetting::CommonUrlData::ok() const {
    return !URLForErr.empty() && Twitter != "-";
}
bool AppSetting::UrlData::ok() const {
    return !OSID.empty() && !Review.empty() && !Update.empty() && !Apps.empty() && OSVer >= 0;
}
// all_of is true for an empty list, so a record without any store links can still pass.
bool AppSetting::IsAllOK() const {
    return Update.ok() && Loading.ok() && Review.ok() && Ads.ok() && CmnURL.ok() &&
           std::all_of(URLs.begin(), URLs.end(), [](const UrlData& u) { return u.ok(); });
}

void AppSetting::WriteJson(pf::OrderedJson& out) const {
    out = pf::OrderedJson::object();
    // Each section is filled before the next key is added to out. An ordered JSON object may move
    // its members as it grows, so a reference such as up must not be used after that.
    pf::OrderedJson& up = out["Update"] = pf::OrderedJson::object();
    write(up, "NewestVer", Update.NewestVer);
    // Written even when empty. hasIgnoreList has no key of its own; reading this array back sets
    // it.
    up["IgnoreUpdateList"] = Update.IgnoreUpdateList;
    write(up, "IgnoreUpdateUnder", Update.IgnoreUpdateUnder);
    pf::OrderedJson& ld = out["Loading"] = pf::OrderedJson::object();
    write(ld, "FadeinDur", Loading.FadeinDur);
    write(ld, "WorkTime", Loading.WorkTime);
    write(ld, "ProgBarSpd", Loading.ProgBarSpd);
    write(ld, "QualityCheckSkipTime", Loading.QualityCheckSkipTime);
    pf::OrderedJson& rv = out["Review"] = pf::OrderedJson::object();
    write(rv, "LchCntVer", Review.LchCntVer);
    write(rv, "TodayEvtCnt", Review.TodayEvtCnt);
    write(rv, "SpanDays", Review.SpanDays);
    pf::OrderedJson& ad = out["Ads"] = pf::OrderedJson::object();
    write(ad, "LoadRetryCnt", Ads.LoadRetryCnt);
    write(ad, "LoadRetrySpan", Ads.LoadRetrySpan);
    write(ad, "LoadRetryCoolTime", Ads.LoadRetryCoolTime);
    write(ad, "IStitialSpanFirst", Ads.IStitialSpanFirst);
    write(ad, "IStitialSpan", Ads.IStitialSpan);
    write(ad, "IStitialSpanComeback", Ads.IStitialSpanComeback);
    write(ad, "IsShowAtPtclReset", Ads.IsShowAtPtclReset);
    write(ad, "IsShowAtChangePtcl", Ads.IsShowAtChangePtcl);
    write(ad, "IsShowAtMenuClose", Ads.IsShowAtMenuClose);
    pf::OrderedJson& cu = out["CmnURL"] = pf::OrderedJson::object();
    write(cu, "URLForErr", CmnURL.URLForErr);
    write(cu, "Twitter", CmnURL.Twitter);
    pf::OrderedJson urls = pf::OrderedJson::array();
    for (const UrlData& u : URLs) urls.push_back(toJson(u));
    out["URLs"] = std::move(urls);
}

bool AppSetting::ReadJson(const pf::Json& obj) {
    if (!obj.is_object()) return false;
    readObject(obj, "Update", [this](const pf::Json& o) {
        readVersion(o, "NewestVer", Update.NewestVer);
        readVersion(o, "IgnoreUpdateUnder", Update.IgnoreUpdateUnder);
        auto it = o.find("IgnoreUpdateList");
        if (it != o.end() && it->is_array()) {
            readVersions(*it, Update.IgnoreUpdateList);
            // Set by the presence of the array, so an empty one also counts as delivered.
            Update.hasIgnoreList = true;
        }
    });
    readObject(obj, "Loading", [this](const pf::Json& o) {
        pf::ReadField(o, "FadeinDur", Loading.FadeinDur);
        pf::ReadField(o, "WorkTime", Loading.WorkTime);
        pf::ReadField(o, "ProgBarSpd", Loading.ProgBarSpd);
        pf::ReadField(o, "QualityCheckSkipTime", Loading.QualityCheckSkipTime);
    });
    readObject(obj, "Review", [this](const pf::Json& o) {
        pf::ReadField(o, "LchCntVer", Review.LchCntVer);
        pf::ReadField(o, "TodayEvtCnt", Review.TodayEvtCnt);
        pf::ReadField(o, "SpanDays", Review.SpanDays);
    });
    readObject(obj, "Ads", [this](const pf::Json& o) {
        pf::ReadField(o, "LoadRetryCnt", Ads.LoadRetryCnt);
        pf::ReadField(o, "LoadRetrySpan", Ads.LoadRetrySpan);
        pf::ReadField(o, "LoadRetryCoolTime", Ads.LoadRetryCoolTime);
        pf::ReadField(o, "IStitialSpanFirst", Ads.IStitialSpanFirst);
        pf::ReadField(o, "IStitialSpan", Ads.IStitialSpan);
        pf::ReadField(o, "IStitialSpanComeback", Ads.IStitialSpanComeback);
        pf::ReadField(o, "IsShowAtPtclReset", Ads.IsShowAtPtclReset);
        pf::ReadField(o, "IsShowAtChangePtcl", Ads.IsShowAtChangePtcl);
        pf::ReadField(o, "IsShowAtMenuClose", Ads.IsShowAtMenuClose);
    });
    readObject(obj, "CmnURL", [this](const pf::Json& o) {
        readText(o, "URLForErr", CmnURL.URLForErr);
        readText(o, "Twitter", CmnURL.Twitter);
    });
    auto it = obj.find("URLs");
    if (it != obj.end() && it->is_array()) {
        // The links are replaced as a whole: an empty array removes them all, while a missing or
        // mistyped key keeps the old ones.
        URLs.clear();
        for (const pf::Json& o : *it) {
            // Entries that are not objects do not use up any of the 64 places; once those are
            // full, the rest is passed over.
            if (!o.is_object() || URLs.size() == kMaxListEntries) continue;
            // A fresh record for each entry, so a missing member gets its default and not the
            // value of the entry before.
            UrlData u;
            readUrl(o, u);
            URLs.push_back(std::move(u));
        }
    }
    // Must come after all sections, since the lambdas above store numbers as they find them.
    clampRanges(*this);
    return true;
}

// Counts brackets in a single loop without recursion, so a deeply nested text costs no stack. The
// text {"a":[1,{}]} opens three levels and gives 3; an empty text or a bare number gives 0.
// Opening and closing kinds are not matched against each other, so the result says nothing about
// whether the text is valid JSON.
int JsonNestingDepth(std::string_view json) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // Brackets inside a string do not count. A backslash skips the character after it, so
            // an escaped quote does not end the string, and after an escaped backslash the next
            // quote does.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            deepest = std::max(deepest, ++depth);
        else if (c == '}' || c == ']')
            --depth;
    }
    return deepest;
}
