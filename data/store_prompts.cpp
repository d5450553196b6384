/*
 * Decides when to ask the user to update or to review, and notes the outcome in the preferences
 * record. Both components look up the remote settings and that record afresh through remote() and
 * prefs() at each check, and do nothing while either is missing. New remote data drives PlzUpdate,
 * the events of its source drive ReviewM, and dialog answers come back through onAnswer. Fields
 * change only in memory here; PrefsM writes them out at its next save.
 */
#include "data/store_prompts.h"

#include <algorithm>
#include <chrono>

#include "ads/ad_m.h"
#include "core/useful.h"
#include "data/app_setting_m.h"
#include "data/prefs_m.h"
#include "data/store_version.h"
#include "data/url_m.h"
#include "platform/device/open_url.h"
#include "ui/dialog_m.h"

namespace {

AppData* prefs() {
    PrefsM* p = PrefsM::ST();
    return p && p->Dat ? &*p->Dat : nullptr;
}

const AppSetting* remote() {
    AppSettingM* m = AppSettingM::ST();
    return m && m->Dat ? &*m->Dat : nullptr;
}

}  // namespace

// ---- PlzUpdate -----------------------------------------------------------------------------------

void PlzUpdate::Start() {
    plzUpdateDialog();
    // The first look may come before remote data has loaded, so the subscription lets later data
    // try again.
    if (!_showed) AppSettingM::AddEventNewDataLoaded(HCallback<>(this, &PlzUpdate::plzUpdateDialog));
}

void PlzUpdate::OnDestroy() {
    AppSettingM::RemEventNewDataLoaded(HCallback<>(this, &PlzUpdate::plzUpdateDialog));
}

void PlzUpdate::plzUpdateDialog() {
    if (_showed) return;
    const AppSetting* s = remote();
    AppData* p = prefs();
    if (!s || !p) return;
    const AppSetting::UpdateData& u = s->Update;
    if (u.NewestVer == p->SkipUpdateVer) return;
    const std::string running = Useful::AppVersion();
    // Parsed parts compare as numbers: running 1.4.0 against newest 1.10.0 goes on, since 4 < 10.
    // An IgnoreUpdateUnder of 1.4.0 then stops it, because that bound is inclusive.
    const auto run = StoreVersion::Parse(running);
    const auto newest = StoreVersion::Parse(u.NewestVer);
    const auto under = StoreVersion::Parse(u.IgnoreUpdateUnder);
    if (!run || !newest || !under) return;
    if (!(*run < *newest)) return;
    if (*run <= *under) return;
    const auto& list = u.IgnoreUpdateList;
    if (std::find(list.begin(), list.end(), running) != list.end()) return;
    DialogM* dm = DialogM::ST();
    if (!dm) return;
    dm->Show2BtnFmt("PlzUpdate", DialogM::Hap::Warn, DialogM::Answer(this, &PlzUpdate::onAnswer),
                    {u.NewestVer});
    _showed = true;
    AppSettingM::RemEventNewDataLoaded(HCallback<>(this, &PlzUpdate::plzUpdateDialog));
}

void PlzUpdate::onAnswer(int /*id*/, bool isUpdate, bool isClosed) {
    if (isClosed) {
        // The app took the prompt away (going to the background, another dialog): the user said
        // nothing, so nothing is skipped, and the next remote data may ask again.
        _showed = false;
        // Showing the prompt removed this subscription, so it has to be put back for another try.
        AppSettingM::AddEventNewDataLoaded(HCallback<>(this, &PlzUpdate::plzUpdateDialog));
        return;
    }
    if (isUpdate) {
        pf::OpenURL(UrlM::GetURL(UrlTyp::Update));
        return;
    }
    const AppSetting* s = remote();
    if (AppData* p = prefs(); p && s) p->SkipUpdateVer = s->Update.NewestVer;
}

// ---- ReviewM -------------------------------------------------------------------------------------

void ReviewM::SetEventSource(HEvent<>* source) {
    // Must run while _eventSource still points to the old source, or that one would go on calling
    // EventOccur.
    OnDisable();
    _eventSource = source;
    if (enabled()) OnEnable();
}

void ReviewM::OnEnable() {
    if (_eventSource) _eventSource->Add(HCallback<>(this, &ReviewM::EventOccur));
}

void ReviewM::OnDisable() {
    if (_eventSource) _eventSource->Rem(HCallback<>(this, &ReviewM::EventOccur));
}

void ReviewM::EventOccur() {
    // Counted before the checks, so events still add up while s_IsValid is false or the settings
    // are not loaded.
    ++_cnt;
    if (!s_IsValid) return;
    const AppSetting* s = remote();
    AppData* p = prefs();
    if (!s || !p) return;
    if (p->LchCntV < s->Review.LchCntVer || _cnt < s->Review.TodayEvtCnt) return;
    if (p->ReviewVer == Useful::AppVersion()) return;
    // Fractional days: 129600 s since ReviewDate is 1.5 days, which a SpanDays of 2 still holds
    // back.
    const double days = std::chrono::duration<double>(UtcNow() - p->ReviewDate).count() / 86400.0;
    if (days >= s->Review.SpanDays && !Useful::NotNetAvailable()) showPleaseReviewDialog();
}

void ReviewM::showPleaseReviewDialog() {
    AdM::HoldBackIStitial(5.f);
    const std::string& os = Useful::OSID();
    // An iOS below 10.3 fails this test and ends up at the app's own dialog in the last branch.
    if (os == "aios" && Useful::SysVerF() >= 10.3f) {
        if (ReviewHooks::s_iosRequestReview) ReviewHooks::s_iosRequestReview();
    } else if (os == "ggla") {
        if (ReviewHooks::s_androidReviewFlow) ReviewHooks::s_androidReviewFlow();
    } else if (DialogM* dm = DialogM::ST()) {
        dm->Show2Btn("Review", DialogM::Hap::None, DialogM::Answer(this, &ReviewM::onAnswer));
    }
    // Marked on asking, not on the answer, so declining or closing the dialog also uses up this
    // version's one prompt.
    markReviewed();
}

void ReviewM::onAnswer(int /*id*/, bool isRate, bool /*isClosed*/) {
    if (!isRate) return;
    if (Useful::NotNetAvailable())
        DialogNoNetwork::Show();
    else
        openReviewPage();
}

// Without a network nothing is marked, so the automatic prompt stays possible for this version.
void ReviewM::RateBtnPressed() {
    if (Useful::NotNetAvailable()) {
        DialogNoNetwork::Show();
        return;
    }
    openReviewPage();
    markReviewed();
}

void ReviewM::openReviewPage() {
    pf::OpenURL(UrlM::GetURL(UrlTyp::Review));
}

void ReviewM::markReviewed() {
    if (AppData* p = prefs()) {
        p->ReviewVer = Useful::AppVersion();
        p->ReviewDate = UtcNow();
    }
}
