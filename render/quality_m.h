#pragma once
// QualityM: the draw-quality manager. It picks one of five quality sets (render scale, glare,
// menu background blur, render every n-th frame) and applies it to the renderer.
//
// Modes (stored as the preference DrawQMode): Auto, High, Mid, Low. In Auto the automatic level
// DrawQAuto (0 best … -4 worst) selects the set; it goes down one step at a check (every
// FPS_INTERVAL frames) while FpsM measures under LOW_FPS, up one step when the screen gets fewer
// pixels, and one step back on every third launch. It also steps up again while frames are fast
// (at least HIGH_FPS) once the level has held for _upWait seconds; a step up that has to be taken
// back soon after (within UP_TRIAL_SEC) doubles that wait, so a level the device cannot hold is
// tried ever more rarely instead of back and forth.
// The sets lower the render scale to 0.707 first, then drop the menu blur and the glare there,
// and only the last set goes to half scale: beads stay sharp as long as anything else can go.
//
// Checks are held while a canceller is registered (menus, the loading scene, adverts), until the
// cancel timer (real seconds since start) has passed, and while the time scale is not 1. The
// timer only grows: every applied change, pause and resume, content pick, size change,
// regeneration and rotation extends it. Cancellers are kept by instance id, so a destroyed one
// still counts until it removes itself.
//
// Without a preferences manager (tools, tests) the mode and level live in this manager only.
// The render scale goes to the program's pipeline when there is one (RenderRuntime). Main thread
// only.
#include "core/ston_base.h"
#include "data/app_data.h"

#include <array>
#include <string>
#include <unordered_set>

namespace pf {
class Component;
}

// "auto", "high", "mid", "low" as a mode number; anything else is Auto.
int QualityModeOf(const std::string& name);

struct QualitySet {
    float scrnScale = 1.f;
    bool useGlare = true;
    bool useMenuBGBlur = true;
    int renderInterval = 1;
};

class QualityM : public StonBehaviour<QualityM> {
public:
    enum class Mode : int { Auto = 0, High = 1, Mid = 2, Low = 3 };
    static constexpr int DEFAULT = 0;
    static constexpr int ModeCnt = 4;
    static constexpr int FPS_INTERVAL = 60;
    static constexpr int LOW_FPS = 50;
    static constexpr float CHANGE_CANCEL_SEC = 4.f;
    static constexpr float SIZE_CANCEL_SEC = 5.f;
    static constexpr int HIGH_FPS = 58;
    static constexpr float UP_WAIT_SEC = 8.f, MAX_UP_WAIT_SEC = 128.f, UP_TRIAL_SEC = 20.f;
    static constexpr std::array<QualitySet, 5> _qAry{{
        {1.0f, true, true, 1},
        {0.707f, true, true, 1},
        {0.707f, true, false, 1},
        {0.707f, false, false, 1},
        {0.5f, false, false, 2},
    }};

    int p_qualityAuto() const;
    void set_p_qualityAuto(int q);  // clamped to [_minQ, _maxQ]
    Mode DrawQMode() const;
    bool canUp() const { return p_qualityAuto() < _maxQ; }
    bool canDn() const { return _minQ < p_qualityAuto(); }
    void QualityUp();
    void QualityDn();
    void InformQChange();
    // The settings buttons: the next or previous mode (wrapping), the automatic level back to 0.
    void PrefBtnChangeMode(bool isUp);
    void PrefBtnQualityModeReset();

    // The index into _qAry applied last (-1 before the first).
    int appliedSet() const { return _lastIdx; }

    static void AddCanceler(const pf::Component* c);
    static void RemCanceler(const pf::Component* c);
    static void SetCancelTimer(float time);
    static bool existCanceller() { return s_existCaceller; }
    static float cancelTimer() { return s_cancelTimer; }
    static void ResetForTests();

    // The record read and written when no preferences manager exists (tools, tests).
    static inline AppData s_fallbackDat;
    // A mode for this run only (the command line), or -1: the stored one.
    static inline int s_runMode = -1;

protected:
    void initedSton() override;
    void Created_Ston() override {}
    void Enabled_Ston() override {}
    void Destroyed_Ston() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;

private:
    void setDrawQMode(Mode m);
    void OnScrnSizeChanged();
    static void OnContentPicked();
    int selectedSet() const;

    int _maxQ = 0;
    int _minQ = 1 - int(_qAry.size());
    int _scrnPixels = 0;
    int _lastIdx = -1;
    float _upWait = UP_WAIT_SEC;
    float _lastChange = 0.f;  // real time of the last automatic step
    float _lastUp = -1e9f;    // real time of the last step up for a good frame rate
    QualitySet _lastQS;

    static inline std::unordered_set<int> s_cHash;  // instance ids
    static inline bool s_existCaceller = false;
    static inline float s_cancelTimer = 0.f;
};
