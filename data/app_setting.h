#pragma once
// AppSetting: the remote settings document (newest version, loading timings, review and advert
// timings, store links). Every member is also its JSON key; nested records are objects, lists are
// arrays. Reading overlays: members present replace the current values (a nested record member by
// member, a list as a whole), members absent or of the wrong type keep theirs.
// The defaults mark a value as "not configured" (-1, "0.0.1", "-"); the ok() tests say whether an
// authored document is complete. Reading holds every number to a sane range, refuses versions the
// store prompts cannot compare and links over 2 KiB, and bounds the lists. Plain data; any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage/json.h"

struct AppSetting {
    struct UpdateData {
        std::string NewestVer = "0.0.1";
        std::vector<std::string> IgnoreUpdateList;
        std::string IgnoreUpdateUnder = "0.0.1";
        bool hasIgnoreList = false;  // the list was present in a document
        bool ok() const;
    };
    struct LoadingData {
        float FadeinDur = -1, WorkTime = -1, ProgBarSpd = -1, QualityCheckSkipTime = -1;
        bool ok() const;
    };
    struct ReviewData {
        int32_t LchCntVer = -1, TodayEvtCnt = -1, SpanDays = -1;
        bool ok() const;
    };
    struct AdData {
        int32_t LoadRetryCnt = -1;
        float LoadRetrySpan = -1, LoadRetryCoolTime = -1, IStitialSpanFirst = -1, IStitialSpan = -1,
              IStitialSpanComeback = -1;
        int32_t IsShowAtPtclReset = -1, IsShowAtChangePtcl = -1, IsShowAtMenuClose = -1;
        bool ok() const;
    };
    struct CommonUrlData {
        std::string URLForErr;
        std::string Twitter = "-";
        bool ok() const;
    };
    struct UrlData {
        std::string OSID;
        float OSVer = -1;
        std::string Review, Update, Apps;
        bool ok() const;
    };

    UpdateData Update;
    LoadingData Loading;
    ReviewData Review;
    AdData Ads;
    CommonUrlData CmnURL;
    std::vector<UrlData> URLs;

    bool IsAllOK() const;

    void WriteJson(pf::OrderedJson& out) const;
    bool ReadJson(const pf::Json& obj);
};

// The deepest nesting of arrays and objects in a JSON text (strings skipped); used to refuse
// hostile documents before they reach a recursive reader or writer.
int JsonNestingDepth(std::string_view json);
