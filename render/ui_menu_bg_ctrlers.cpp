/*
 * Turns a page's opacity into values in a post-processing profile, and switches the main camera
 * off under a page. For the two profile effects, showing subscribes to the canvas group's alpha
 * and applies the current opacity at once; hiding unsubscribes and writes the value for opacity 0.
 * Their setters do nothing when no profile is found.
 */
#include "render/ui_menu_bg_ctrlers.h"

#include "contents/content_m.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/post_profile.h"
#include "render/normal_map_blur_post_effect.h"
#include "ui/canvas_group_h.h"

namespace {

// The component's own profile wins over the content manager's. The caller does not own the pointer
// and must check it, as it is null when neither exists.
pf::PostProfile* SceneProfile(const std::shared_ptr<pf::PostProfile>& own) {
    if (own) return own.get();
    ContentM* cm = ContentM::ST();
    return cm ? cm->m_PostProcess.get() : nullptr;
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

// ---- Blur ----------------------------------------------------------------------------------------

pf::PostProfile* UINormalMapBlurCtrler::profile() {
    return SceneProfile(m_PostProcess);
}

// Picks are followed while the component is enabled, shown or not, so a hidden page still updates
// the resting blur.
void UINormalMapBlurCtrler::OnEnableUI() {
    ContentM::EvtContentPicked.Add(HCallback<>(this, &UINormalMapBlurCtrler::onContentPicked));
    onAlphaChanged(0.f);
}

void UINormalMapBlurCtrler::OnDisableUI() {
    ContentM::EvtContentPicked.Rem(HCallback<>(this, &UINormalMapBlurCtrler::onContentPicked));
}

void UINormalMapBlurCtrler::OnShowed() {
    CanvasGroupH* n = CGrpH();
    if (!n) return;
    n->AddEvtAlpha(HCallback<float>(this, &UINormalMapBlurCtrler::onAlphaChanged));
    // A page shown without a fade is already at its opacity: no alpha change will follow.
    onAlphaChanged(n->InheritedAlpha());
}

void UINormalMapBlurCtrler::OnHided() {
    if (CanvasGroupH* n = CGrpH())
        n->RemEvtAlpha(HCallback<float>(this, &UINormalMapBlurCtrler::onAlphaChanged));
    onAlphaChanged(0.f);
}

void UINormalMapBlurCtrler::onContentPicked() {
    // Replays the last opacity against the content selected now.
    onAlphaChanged(_alpha);
}

void UINormalMapBlurCtrler::onAlphaChanged(float alpha) {
    _alpha = alpha;
    ContentM* cm = ContentM::ST();
    const ContSetting* cs = cm ? cm->Selected() : nullptr;
    const float rest = cs ? cs->m_NormalBlur : 0.f;
    // With a resting blur of 2 and m_BlurAmt 10, half opacity gives 2 + 8 * 0.5 = 6. Without a
    // selection the resting blur is 0.
    setBlurAmt(Lerp(rest, m_BlurAmt, alpha), m_TexSz);
}

void UINormalMapBlurCtrler::setBlurAmt(float amt, float sz) {
    pf::PostProfile* p = profile();
    if (!p) return;
    pf::CustomEffectSettings& entry = NormalMapBlurPostEffect::FindOrAdd(*p);
    entry.active = true;
    NormalMapBlurPostEffect e = NormalMapBlurPostEffect::From(entry);
    e.blurAmt = amt;
    e.NormalMapSz = sz;
    e.WriteTo(entry);
}

// ---- Darkening -----------------------------------------------------------------------------------

pf::PostProfile* UICtrlPostEffectBGDark::profile() {
    return SceneProfile(m_PostProcess);
}

void UICtrlPostEffectBGDark::OnShowed() {
    CanvasGroupH* n = CGrpH();
    if (!n) return;
    n->AddEvtAlpha(HCallback<float>(this, &UICtrlPostEffectBGDark::onAlphaChanged));
    // A page shown without a fade is already at its opacity: no alpha change will follow.
    onAlphaChanged(n->InheritedAlpha());
}

void UICtrlPostEffectBGDark::OnHided() {
    if (CanvasGroupH* n = CGrpH())
        n->RemEvtAlpha(HCallback<float>(this, &UICtrlPostEffectBGDark::onAlphaChanged));
    setBrightness(0.f);
}

// At full opacity the default m_DarkVal gives b = -0.938, which leaves 0.062 of the brightness.
void UICtrlPostEffectBGDark::setBrightness(float b) {
    pf::PostProfile* p = profile();
    if (!p) return;
    p->liftGammaGain.has = true;
    p->liftGammaGain.active = true;
    // A zero tint counts as neutral, so the offset alone scales the image by 1 + b.
    p->liftGammaGain.gain = {0.f, 0.f, 0.f, b};
}

// ---- Main camera ---------------------------------------------------------------------------------

void UIStopMainCam::Awake() {
    _cam = pf::Camera::main();
}

void UIStopMainCam::OnShowed() {
    // Looks again when Awake found no camera or the handle no longer resolves.
    if (!_cam.Get()) _cam = pf::Camera::main();
    if (pf::Camera* c = _cam.Get()) c->SetEnabled(false);
}

void UIStopMainCam::OnHided() {
    // Uses the stored handle, so the camera turned back on is the one OnShowed turned off.
    if (pf::Camera* c = _cam.Get()) c->SetEnabled(true);
}
