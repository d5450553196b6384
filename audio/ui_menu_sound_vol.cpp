#include "audio/ui_menu_sound_vol.h"

#include "audio/sound_tween.h"
#include "ui/canvas_group_h.h"

void UIMenuSoundVol::OnEnableUI() {
    _svm = SoundVolM::ST();
}

void UIMenuSoundVol::OnShowed() {
    pf::tw::Kill(GetInstanceID());
    if (SoundVolM* svm = _svm.Get()) {
        pf::Handle<SoundVolM> h = _svm;
        const auto get = [h] { return h ? h->VolMenu() : 1.f; };
        const auto set = [h](float v) {
            if (h) h->SetVolMenu(v);
        };
        SoundFade(pf::tw::To(get, set, m_MinVol, m_Dur), GetInstanceID(), svm->GetInstanceID());
    }
    if (CanvasGroupH* c = CGrpH()) {
        // The alpha that showed the panel came before this subscription; without it a panel hidden
        // in one step (shown at once, or drawn once nearly invisible) would leave the sound low.
        _pre = c->InheritedAlpha();
        c->AddEvtAlpha(HCallback<float>(this, &UIMenuSoundVol::onAlphaChanged));
    }
}

void UIMenuSoundVol::onAlphaChanged(float a) {
    if (a == _pre) return;
    SoundVolM* svm = _svm.Get();
    if (a < _pre) {
        // Stopped even before its first step has moved the volume, or it would drift down later.
        pf::tw::Kill(GetInstanceID());
        if (svm && svm->VolMenu() != 1.f) svm->SetVolMenu(1.f);
    }
    _pre = a;
}

void UIMenuSoundVol::OnHided() {
    if (CanvasGroupH* c = CGrpH()) c->RemEvtAlpha(HCallback<float>(this, &UIMenuSoundVol::onAlphaChanged));
}

void UIMenuSoundVol::OnDestroy() {
    pf::tw::Kill(GetInstanceID());
}
