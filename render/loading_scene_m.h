#pragma once
// LoadingSceneM: the manager of the loading scene (scene 0). It loads the main scene additively
// with its activation held back, fades the loading screen in, waits for the minimum work time
// and for the shader warm-up (one entry of PreLoadShaders a frame), activates the main scene with
// the time scale frozen, lets it settle for SETTLE_FRAMES frames, restores the time scale, allows
// touches and fades the loading screen out, then unloads scene 0.
//
// While touches are not allowed it disables them every frame (HInputModule::SetDT), so a touch
// made during loading reaches nothing for its whole life. It is a draw-quality canceller from
// creation to destruction; when destroyed (at any point) it stops its tasks, unregisters and holds
// the quality checks for QualityCheckSkipTime more seconds.
//
// Timings come from the remote settings' Loading record; a value not given there (negative)
// takes the DEFAULT_ value here. Zero or negative fade durations finish in one frame; a fade
// counts at most 1/30 s a frame, so a slow first frame cannot skip it. Every
// authored part (canvas groups, bar, logo) may be missing: that part is simply not animated.
// Main thread only.
#include "core/h_callback.h"
#include "data/app_setting.h"
#include "platform/gfx/shader.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

#include <optional>
#include <vector>

namespace pf {
class AsyncOperation;
class CanvasGroup;
class RectTransform;
class Transform;
}  // namespace pf

class LoadingSceneM : public pf::Component {
public:
    static constexpr float DEFAULT_FADEIN_DUR = 0.4f;
    static constexpr float DEFAULT_WORK_TIME = 0.3f;
    static constexpr float DEFAULT_PROG_BAR_SPD = 3.f;
    static constexpr float DEFAULT_QUALITY_CHECK_SKIP_TIME = 3.f;
    static constexpr float FAST_PROG_BAR_SPD = 20.f;
    static constexpr int SETTLE_FRAMES = 6;
    static constexpr int BAR_FILL_FRAMES = 30;  // the longest the fade waits for a full bar
    static constexpr float LOAD_HELD_PROGRESS = 0.9f;
    static constexpr float MIN_DURATION = 1e-4f;
    // A headless run's fade-in: short, so the fluid shows within a few frames, but a fade still
    // (a recording shows the logo rise, not pop in).
    static constexpr float QUICK_FADEIN_DUR = 0.2f;

    float m_FadeOutDuration = 2.f;
    pf::Handle<pf::CanvasGroup> m_CanvasGrp;
    pf::Handle<pf::CanvasGroup> m_FillBlackCG;
    pf::Handle<pf::CanvasGroup> m_LoadingBarCG;
    pf::Handle<pf::RectTransform> m_LoadingBar;
    pf::Handle<pf::CanvasGroup> m_Logo;
    pf::Handle<pf::Transform> m_LogoTra;
    // Each entry is one collection of variants, compiled in one frame.
    std::vector<std::vector<pf::ShaderVariantRef>> PreLoadShaders;
    int m_MainScene = 1;
    int m_LoadingScene = 0;

    // Asked on the second frame of the sequence (the advertising subsystem starts there).
    static inline HCallback<> s_initAds;

    float progBarAmt() const { return _progBarAmt; }
    void setProgBarAmt(float v);
    bool canTouch() const { return _canTouch; }
    bool didWarmUpShader() const { return _didWarmUpShader; }
    int warmedEntries() const { return _warmed; }
    bool done() const { return _done; }

    // The remote settings' values, defaults filled in.
    struct Timings {
        float fadeinDur, workTime, progBarSpd, qualityCheckSkipTime;
    };
    static Timings CurrentTimings();
    // The remote record's values: a negative fade lasts one frame; other negative or non-finite
    // values take the built-in ones.
    static Timings TimingsOf(const AppSetting::LoadingData& l);
    // Used when no remote settings manager exists (tools, tests).
    static inline std::optional<Timings> s_fallbackTimings;
    // A short fade-in and no work time, whatever the settings say (headless runs).
    static inline bool s_quick = false;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    pf::Task run();
    pf::Task progressBar();
    pf::Task warmUp();

    pf::AsyncOperation* _op = nullptr;
    float _progBarAmt = 0.f;
    bool _canTouch = false;
    bool _isProgBarSpeedUp = false;
    bool _didWarmUpShader = false;
    bool _done = false;
    int _warmed = 0;
};

// True when the particles are drawn straight from the solver's buffers (the GL compute backend),
// which takes the particle shader's solver-buffer variants.
bool PtclDrawnFromSolverBuffer();

// The shader variants the shipped looks and the renderer use: the particle passes and keyword of
// every content (with `solverBuffer` also their solver-buffer twins), the post-processing, copy,
// blur and UI shaders. Grouped in entries of a few shaders each, so that a warm-up spreads over a
// few frames.
std::vector<std::vector<pf::ShaderVariantRef>> ShaderVariantsOfContents(
    bool solverBuffer = PtclDrawnFromSolverBuffer());
