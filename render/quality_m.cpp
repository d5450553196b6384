/*
 * Turns the chosen mode and the automatic level into one quality set and hands its values to the
 * pipeline, the application and two static switches. The buttons and the automatic steps first
 * change the stored mode or level, then call InformQChange, which applies a set only when its
 * index differs from the last. LateUpdate makes the automatic steps, held back by the static
 * cancellers and timer that other parts of the program reach through callbacks.
 */
#include "render/quality_m.h"

#include "contents/content_m.h"
#include "core/pause_m.h"
#include "data/prefs_m.h"
#include "fluid/fluid_hooks.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/scene/application.h"
#include "platform/scene/time.h"
#include "render/draw_ptcl.h"
#include "render/fps_m.h"
#include "render/normal_map_blur_pass.h"
#include "render/render_setup.h"
#include "screen/sc_size_m.h"

#include <algorithm>

namespace {

// Looked up at each call and returned by reference, so writes land in whichever record is current.
AppData& Prefs() {
    PrefsM* p = PrefsM::ST();
    return p && p->Dat ? *p->Dat : QualityM::s_fallbackDat;
}

}  // namespace

int QualityModeOf(const std::string& name) {
    if (name == "high") return int(QualityM::Mode::High);
    if (name == "mid") return int(QualityM::Mode::Mid);
    if (name == "low") return int(QualityM::Mode::Low);
    return int(QualityM::Mode::Auto);
}

// Clamped on reading as well as writing, so a damaged stored level cannot select a set outside the
// table.
int QualityM::p_qualityAuto() const {
    return std::clamp(Prefs().DrawQAuto, _minQ, _maxQ);
}

void QualityM::set_p_qualityAuto(int q) {
    q = std::clamp(q, _minQ, _maxQ);
    Prefs().DrawQAuto = q;
}

QualityM::Mode QualityM::DrawQMode() const {
    const int m = s_runMode >= 0 ? s_runMode : Prefs().DrawQMode;
    // A damaged record holds any number: it reads as the default.
    return m >= 0 && m < ModeCnt ? Mode(m) : Mode(DEFAULT);
}

void QualityM::setDrawQMode(Mode m) {
    s_runMode = -1;  // a choice in the settings ends the run's own mode
    Prefs().DrawQMode = int(m);
}

// At the best level the clamp leaves the value as it was, and InformQChange then finds nothing to
// apply.
void QualityM::QualityUp() {
    set_p_qualityAuto(p_qualityAuto() + 1);
    InformQChange();
}

void QualityM::QualityDn() {
    set_p_qualityAuto(p_qualityAuto() - 1);
    InformQChange();
}

// Levels run downwards from 0 and indices upwards, so level -2 is set 2. Sets 2 and 4 are reached
// in Auto only.
int QualityM::selectedSet() const {
    switch (DrawQMode()) {
        case Mode::High:
            return 0;
        case Mode::Mid:
            return 1;
        case Mode::Low:
            return 3;
        case Mode::Auto:
        default:
            return -p_qualityAuto();
    }
}

void QualityM::InformQChange() {
    const int idx = std::clamp(selectedSet(), 0, int(_qAry.size()) - 1);
    // Also skips the cancel timer: going from High to Auto at level 0 keeps set 0 and starts no
    // new wait.
    if (idx == _lastIdx) return;
    _lastIdx = idx;
    _lastQS = _qAry[size_t(idx)];
    if (pf::RenderPipeline* pipe = RenderRuntime::ActivePipeline()) pipe->SetRenderScale(_lastQS.scrnScale);
    pf::Application::SetRenderFrameInterval(_lastQS.renderInterval);
    DrawPtcl::sAllowGlare = _lastQS.useGlare;
    NormalMapBlurPass::k_EnableByQualityM = _lastQS.useMenuBGBlur;
    SetCancelTimer(CHANGE_CANCEL_SEC);
}

void QualityM::PrefBtnChangeMode(bool isUp) {
    // Adding ModeCnt - 1 steps back without a negative remainder: from Auto, (0 + 3) % 4 is Low.
    const int m = (int(DrawQMode()) + (isUp ? 1 : ModeCnt - 1)) % ModeCnt;
    setDrawQMode(Mode(m));
    set_p_qualityAuto(0);
    InformQChange();
}

void QualityM::PrefBtnQualityModeReset() {
    setDrawQMode(Mode::Auto);
    set_p_qualityAuto(0);
    InformQChange();
}

void QualityM::AddCanceler(const pf::Component* c) {
    if (!c) return;
    // A set, so a component that registers twice still needs only one removal.
    s_cHash.insert(c->GetInstanceID());
    s_existCaceller = true;
}

void QualityM::RemCanceler(const pf::Component* c) {
    // Removing an unknown component, or one while others remain, changes nothing. Only the last
    // removal lifts the hold, and checks then wait out the timer.
    if (!c || s_cHash.erase(c->GetInstanceID()) == 0 || !s_cHash.empty()) return;
    s_existCaceller = false;
    SetCancelTimer(CHANGE_CANCEL_SEC);
}

void QualityM::SetCancelTimer(float time) {
    // The timer can only grow, so an infinite time would stop the automatic steps for good.
    if (!std::isfinite(time)) return;
    s_cancelTimer = std::max(s_cancelTimer, pf::Time::realtimeSinceStartup() + time);
}

// Resets the static state only; a living manager keeps its own fields, such as the applied index
// and the wait.
void QualityM::ResetForTests() {
    s_fallbackDat = AppData{};
    s_runMode = -1;
    s_cHash.clear();
    s_existCaceller = false;
    s_cancelTimer = 0.f;
}

void QualityM::OnContentPicked() {
    SetCancelTimer(CHANGE_CANCEL_SEC);
}

void QualityM::OnScrnSizeChanged() {
    SetCancelTimer(SIZE_CANCEL_SEC);
}

void QualityM::initedSton() {
    // The limits must be set before the level is read, as p_qualityAuto clamps to them. With five
    // sets the lowest level is -4.
    _maxQ = 0;
    _minQ = 1 - int(_qAry.size());
    int q = p_qualityAuto();
    // Every third launch the automatic level gets one step back.
    if (DrawQMode() == Mode::Auto && q < 0 && Prefs().LchCntV % 3 == 0) q += 1;
    // Written back even when no step was taken, which also brings a stored level that was out of
    // range into it.
    set_p_qualityAuto(q);
    ScSizeM::AddEventSizeChanged1(HCallback<>(this, &QualityM::OnScrnSizeChanged));
    FluidHooks::EvtQualityCancel.Add(HCallback<float>(&QualityM::SetCancelTimer));
    ContentM::EvtContentPicked.Add(HCallback<>(&QualityM::OnContentPicked));
    PauseM::s_setQualityCancelTimer = HCallback<float>(&QualityM::SetCancelTimer);
    SetCancelTimer(CHANGE_CANCEL_SEC);
    // _lastIdx is still -1 in a new manager, so this first call applies a set whatever the level.
    InformQChange();
}

// Mirrors the subscriptions in initedSton. The size callback is bound to this object and must not
// outlive it; PauseM holds a single callback, which is emptied instead.
void QualityM::Destroyed_Ston() {
    ScSizeM::RemEventSizeChanged1(HCallback<>(this, &QualityM::OnScrnSizeChanged));
    FluidHooks::EvtQualityCancel.Rem(HCallback<float>(&QualityM::SetCancelTimer));
    ContentM::EvtContentPicked.Rem(HCallback<>(&QualityM::OnContentPicked));
    PauseM::s_setQualityCancelTimer = {};
}

void QualityM::OnApplicationPause(bool) {
    SetCancelTimer(CHANGE_CANCEL_SEC);
}

void QualityM::LateUpdate() {
    if (DrawQMode() != Mode::Auto || s_existCaceller) return;
    const float scale = pf::Time::timeScale();
    if (s_cancelTimer > pf::Time::realtimeSinceStartup() || scale < 0.99f || scale > 1.01f) return;
    // _scrnPixels starts at 0, so the first pass only notes the size. A change during a hold is
    // noticed once the hold ends.
    if (_scrnPixels != ScSizeM::ScrnPixels) {
        if (p_qualityAuto() < 0 && ScSizeM::ScrnPixels < _scrnPixels) QualityUp();
        _scrnPixels = ScSizeM::ScrnPixels;
    }
    // A frame number that falls within a hold is missed, not made up for later.
    if (pf::Time::frameCount() % FPS_INTERVAL != 0) return;
    const float now = pf::Time::realtimeSinceStartup();
    // Rates from LOW_FPS up to just under HIGH_FPS keep the level, which stops it from swinging.
    // Each failed trial doubles the wait, 8, 16, 32 and so on up to 128 s, and nothing here
    // shortens it again.
    if (FpsM::s_fps < LOW_FPS && canDn()) {
        // The level a good frame rate reached did not hold: wait longer before trying it again.
        if (now - _lastUp < UP_TRIAL_SEC) _upWait = std::min(_upWait * 2.f, MAX_UP_WAIT_SEC);
        _lastChange = now;
        QualityDn();
    } else if (FpsM::s_fps >= HIGH_FPS && canUp() && now - _lastChange >= _upWait) {
        // _lastChange moves on steps both ways, so a step up also waits _upWait after a step down.
        // _lastUp marks only these trials, not the step up for a smaller screen.
        _lastChange = _lastUp = now;
        QualityUp();
    }
}
