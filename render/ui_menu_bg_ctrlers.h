#pragma once
// The menu pages' effects on the fluid behind them, driven by the page's opacity:
//   UINormalMapBlurCtrler   blur amount from the selected content's resting m_NormalBlur (page
//                           hidden) to m_BlurAmt (page fully shown), map size m_TexSz
//   UICtrlPostEffectBGDark  colour-grading gain offset from 0 to m_DarkVal
//   UIStopMainCam           the main camera is off while the page shows (an opaque page)
// They write into the scene's post-processing profile (ContentM's, unless m_PostProcess is set).
// The blur is also recomputed when a look is picked, so the resting blur always belongs to the
// look on screen. Main thread only.
#include <memory>

#include "platform/scene/object.h"
#include "ui/ui_child_h.h"

namespace pf {
class Camera;
struct CustomEffectSettings;
struct PostProfile;
}  // namespace pf

class UINormalMapBlurCtrler : public UIChildH {
public:
    std::shared_ptr<pf::PostProfile> m_PostProcess;
    float m_BlurAmt = 10.f;
    float m_TexSz = 0.5f;

    void onAlphaChanged(float alpha);
    void setBlurAmt(float amt, float sz);

protected:
    void OnEnableUI() override;
    void OnDisableUI() override;
    void OnShowed() override;
    void OnHided() override;

private:
    void onContentPicked();
    pf::PostProfile* profile();
    float _alpha = 0.f;
    pf::PostProfile* _blurOf = nullptr;  // the profile whose entry was found (profiles live for the run)
};

class UICtrlPostEffectBGDark : public UIChildH {
public:
    std::shared_ptr<pf::PostProfile> m_PostProcess;
    float m_DarkVal = -0.938f;

    void onAlphaChanged(float alpha) { setBrightness(m_DarkVal * alpha); }
    void setBrightness(float b);

protected:
    void OnEnableUI() override { setBrightness(0.f); }
    void OnDisableUI() override { setBrightness(0.f); }
    void OnShowed() override;
    void OnHided() override;

private:
    pf::PostProfile* profile();
};

class UIStopMainCam : public UIChildH {
protected:
    void Awake() override;
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override;

private:
    pf::Handle<pf::Camera> _cam;
};
