/*
 * Runs one timer through a rest and a twinkle, then restarts it from zero.
 */
#include "render/star_mark.h"

#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"

void StarMark::Update() {
    _t += pf::Time::unscaledDeltaTime();
    if (_t <= m_Span) return;
    const float s = pf::Random::Range(m_MinSize, m_MaxSize);
    transform()->SetLocalScale(pf::Vec3(s));
    // Comes last, so 1 replaces the random size set just above.
    if (_t > m_Span + m_SwincleTime) {
        transform()->SetLocalScale(pf::Vec3(1.f));
        _t = 0.f;
    }
}
