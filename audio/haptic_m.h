#pragma once
// HapticM: short haptic taps through the native haptic plug-in: a selection tick for operated
// controls, notifications for dialogs, and impacts of four strengths for game and interface events.
// Everything is dropped unless CanUse (the device supports haptics, asked once and cached until a
// haptic device is installed or reports one plugged in or out, and the
// user's Haptic preference is on). Game impacts are also dropped while any HapticGmCanceler panel
// is shown; that test is made when the request is made, so a delayed tap already requested still
// fires. Delays are real time (they run while the game is paused). Static state; main thread only.
#include <cstdint>
#include <unordered_set>

namespace pf {
class Component;
}

class HapticM {
public:
    enum class ImpactType : int32_t { Light = 0, Medium = 1, Heavy = 2, Weak = 3 };
    enum class NType : int32_t { Success = 0, Warning = 1, Error = 2 };

    static bool IsSupport();
    static bool CanUse();

    static void AddCanceler(const pf::Component* c);
    static void RemCanceler(const pf::Component* c);
    static bool ExistCanceler() { return s_existCaceller; }

    static void Selection();
    static void Notification(NType type);

    static void ImpactGmWeak(float delay = 0.f) { impact(ImpactType::Weak, true, delay); }
    static void ImpactGmLight(float delay = 0.f) { impact(ImpactType::Light, true, delay); }
    static void ImpactGmMedium(float delay = 0.f) { impact(ImpactType::Medium, true, delay); }
    static void ImpactUiWeak(float delay = 0.f) { impact(ImpactType::Weak, false, delay); }
    static void ImpactUiLight(float delay = 0.f) { impact(ImpactType::Light, false, delay); }
    static void ImpactUiMedium(float delay = 0.f) { impact(ImpactType::Medium, false, delay); }
    static void ImpactGmSwOn();
    static void ImpactUiLifeUp(float delay = 0.f);
    // Bands of pw: ≤ 0.25 weak, ≤ 0.5 light, ≤ 0.75 medium, above heavy.
    static void impactPw(float pw);

    static void ResetForTests();

private:
    static void impact(ImpactType type, bool isGame, float delay);

    static inline bool _didSupportCheck = false;
    static inline bool _isSupport = false;
    static inline uint32_t _supportGeneration = 0;
    static inline std::unordered_set<int> s_cHash;  // instance ids
    static inline bool s_existCaceller = false;
};
