#pragma once
// SphModel: the figures of the fluid's equation of state that both the solver's planning (on the
// CPU) and the kernels (shaders/cpu, shaders/glsl/fluid_cs.glsl) need, so that the sub-step bound
// is computed from the same sound speed the kernels produce.
//
// Pressure p = K rho (1 + (rho / rho0)^4) with K = PRESSURE_SCALE * _PressureStiffness: the
// authored stiffness keeps its default, our scale makes it a lively liquid (sound at about 14
// units/s in the 8192-particle fill). The sound speed is sqrt(dp / drho) =
// sqrt(K (1 + 5 (rho / rho0)^4)). The viscosity is VISCOSITY_SCALE * _Viscosity.
//
// Stability: an explicit step is stable while sound crosses only a fraction of the effect radius
// in it (SOUND_COURANT), and while no particle moves further than a fraction of it
// (SPEED_COURANT; the integration caps every speed to that). Pure functions; any thread.
#include <algorithm>
#include <cmath>

namespace SphModel {

inline constexpr float PRESSURE_SCALE = 1.f;
// The pair viscosity is an ordinary one: at the authored 3 it lets neighbours move apart, so
// waves, eddies and wakes live.
inline constexpr float VISCOSITY_SCALE = 1.f;
inline constexpr float SOUND_COURANT = 0.3f;
inline constexpr float SPEED_COURANT = 0.5f;
inline constexpr float MAX_SPEED = 25.f;  // units/s, whatever the step

inline float Stiffness(float pressureStiffness) {
    return PRESSURE_SCALE * pressureStiffness;
}
inline float Viscosity(float viscosity) {
    return VISCOSITY_SCALE * viscosity;
}

// Sound speed at density `rho` for the authored stiffness and rest density.
inline float SoundSpeed(float pressureStiffness, float restDensity, float rho) {
    const float q = restDensity > 0.f ? rho / restDensity : 0.f, q2 = q * q;
    return std::sqrt(std::max(Stiffness(pressureStiffness), 0.f) * (1.f + 5.f * q2 * q2));
}

// The longest stable sub-step for a fluid of `count` particles of `mass` spread over a box of
// `area` square units: the sound speed at that mean density crossing SOUND_COURANT of the effect
// radius h in one sub-step.
inline float StableSubStep(float pressureStiffness, float restDensity, float mass, int count, float area,
                           float h) {
    const float rho = area > 0.f ? float(count) * mass / area : restDensity;
    const float c = SoundSpeed(pressureStiffness, restDensity, rho);
    return c > 0.f && std::isfinite(c) ? SOUND_COURANT * h / c : 0.f;
}

// The speed no particle may pass in a sub-step of `dt`.
inline float SpeedCap(float dt, float h) {
    return dt > 0.f ? std::min(MAX_SPEED, SPEED_COURANT * h / dt) : MAX_SPEED;
}

}  // namespace SphModel
