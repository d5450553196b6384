#pragma once
// The update and review prompts, components of the main scene.
//
// PlzUpdate asks once per run to update when the remote settings name a newer version than the
// running one, unless the user skipped that version, the running version is at or below
// IgnoreUpdateUnder or in IgnoreUpdateList. It looks when created and on each new remote data
// until it has asked. A malformed version anywhere means no prompt. Declining stores the version
// as skipped; accepting opens the store page. Only the user's own "no" declines: a prompt the app
// closes itself skips nothing and may come again with the next remote data.
//
// ReviewM asks for a review after enough launches of this version and enough review-worthy events
// in this run, at most once per version and not more often than every SpanDays days, only with
// a network. On iOS 10.3+ and Android the platform's in-app review runs (ReviewHooks; unset, the
// step does nothing); elsewhere the app's own "Review" dialog leads to the review page.
// Main thread only.
#include "core/h_callback.h"
#include "platform/scene/component.h"

class PlzUpdate : public pf::Component {
public:
    bool showed() const { return _showed; }
    void plzUpdateDialog();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void onAnswer(int id, bool isUpdate, bool isClosed);
    bool _showed = false;
};

class ReviewM : public pf::Component {
public:
    static inline bool s_IsValid = true;
    bool Test_NoNetwork = false;
    // The actions that count as review-worthy events (set by whoever builds the scene); followed
    // while the component is enabled.
    void SetEventSource(HEvent<>* source);

    void EventOccur();
    void RateBtnPressed();
    void openReviewPage();
    int count() const { return _cnt; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void showPleaseReviewDialog();
    void onAnswer(int id, bool isRate, bool isClosed);
    static void markReviewed();
    int _cnt = 0;
    HEvent<>* _eventSource = nullptr;
};

// The platform's in-app review facilities; unset on platforms without them.
struct ReviewHooks {
    static inline void (*s_iosRequestReview)() = nullptr;
    static inline void (*s_androidReviewFlow)() = nullptr;
};
