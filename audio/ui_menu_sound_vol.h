#pragma once
// UIMenuSoundVol: dims the whole output while its menu panel is shown. When the panel shows, the
// menu volume fades to m_MinVol over m_Dur (unscaled); as soon as the panel starts fading out the
// volume comes back to 1 at once, so closing a menu never leaves the sound low.
// Tweens carry the component's instance id. Main thread only.
#include "audio/sound_vol_m.h"
#include "ui/ui_child_h.h"

class UIMenuSoundVol : public UIChildH {
public:
    float m_MinVol = 0.f;
    float m_Dur = 2.f;

protected:
    void OnEnableUI() override;
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override;
    void OnDestroy() override;

private:
    void onAlphaChanged(float a);

    pf::Handle<SoundVolM> _svm;
    float _pre = 0.f;
};
