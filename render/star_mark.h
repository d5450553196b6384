#pragma once
// StarMark: makes its object twinkle. Every m_Span seconds of real time the object's uniform
// scale jumps to a random value in [m_MinSize, m_MaxSize] on every frame for m_SwincleTime
// seconds, then returns to 1. Runs on unscaled time, so it twinkles while the game is paused.
#include "platform/scene/component.h"

class StarMark : public pf::Component {
public:
    float m_Span = 2.5f;
    float m_SwincleTime = 0.3f;
    float m_MinSize = 0.9f;
    float m_MaxSize = 1.1f;

    float timer() const { return _t; }

protected:
    void Start() override { _t = 0.f; }
    void Update() override;

private:
    float _t = 0.f;
};
