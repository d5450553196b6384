#pragma once
// SoundVolM: scales the whole output down while an advert plays (VolAD) or a menu dims the sound
// (VolMenu). The mixer's "VolByScript" is lerp(-80, 0, VolAD × VolMenu) dB, set only when the
// product changes. Works without the mixer being built yet (it builds the app's layout).
// Main thread only.
#include "core/ston_base.h"

class SoundVolM : public StonBehaviour<SoundVolM> {
public:
    float VolAD() const { return _scaleAD; }
    void SetVolAD(float v);
    float VolMenu() const { return _scalePause; }
    void SetVolMenu(float v);
    float Cur() const { return _cur; }

protected:
    void initedSton() override {}
    void Created_Ston() override {}
    void Enabled_Ston() override {}
    void Destroyed_Ston() override {}

private:
    void setScale();

    float _cur = 1.f;
    float _scaleAD = 1.f;
    float _scalePause = 1.f;
};
