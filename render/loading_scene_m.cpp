#include "render/loading_scene_m.h"

#include "contents/cont_setting.h"
#include "contents/content_json.h"
#include "core/time_m.h"
#include "data/app_setting_m.h"
#include "input/h_input_module.h"
#include "platform/compute/compute_device.h"
#include "platform/compute/gl/gl_backend.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/task.h"
#include "platform/scene/time.h"
#include "platform/ui/canvas_group.h"
#include "render/draw_ptcl.h"
#include "render/post_variants.h"
#include "render/quality_m.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Zero is kept as an authored value; negative, infinite and NaN values take the fallback.
float OrDefault(float v, float fallback) {
    return std::isfinite(v) && v >= 0.f ? v : fallback;
}

// A fade of zero or negative length is over in one frame; only a value that is no number at all
// leaves the built-in duration.
float FadeOrDefault(float v, float fallback) {
    return std::isfinite(v) ? std::max(v, 0.f) : fallback;
}

void SetAlpha(const pf::Handle<pf::CanvasGroup>& cg, float a) {
    if (pf::CanvasGroup* g = cg.Get()) g->SetAlpha(std::clamp(a, 0.f, 1.f));
}

// A fade counts at most this much of one frame's time: the first frames of a run (a window's
// GL context, fonts, the first shader compiles) can take longer than the whole fade, which would
// otherwise end in one step and pop the logo in at full brightness.
constexpr float MAX_FADE_STEP = 1.f / 30.f;

float FadeStep() {
    return std::min(pf::Time::unscaledDeltaTime(), MAX_FADE_STEP);
}

float OutCubic(float v) {
    // Fast at first, then slowing: 0.5 gives x = -0.5 and a result of 0.875.
    const float x = std::clamp(v, 0.f, 1.f) - 1.f;
    return 1.f + x * x * x;
}

}  // namespace

LoadingSceneM::Timings LoadingSceneM::CurrentTimings() {
    Timings t{DEFAULT_FADEIN_DUR, DEFAULT_WORK_TIME, DEFAULT_PROG_BAR_SPD, DEFAULT_QUALITY_CHECK_SKIP_TIME};
    AppSettingM* m = AppSettingM::ST();
    if (!m || !m->Dat) {
        t = s_fallbackTimings.value_or(t);
    } else {
        t = TimingsOf(m->Dat->Loading);
    }
    if (s_quick) {
        t.fadeinDur = QUICK_FADEIN_DUR;
        t.workTime = 0.f;
    }
    return t;
}

LoadingSceneM::Timings LoadingSceneM::TimingsOf(const AppSetting::LoadingData& l) {
    return {FadeOrDefault(l.FadeinDur, DEFAULT_FADEIN_DUR), OrDefault(l.WorkTime, DEFAULT_WORK_TIME),
            OrDefault(l.ProgBarSpd, DEFAULT_PROG_BAR_SPD),
            OrDefault(l.QualityCheckSkipTime, DEFAULT_QUALITY_CHECK_SKIP_TIME)};
}

void LoadingSceneM::setProgBarAmt(float v) {
    // Stored even when there is no bar, because progressBar's loop ends on this value.
    _progBarAmt = v;
    if (pf::RectTransform* bar = m_LoadingBar.Get()) bar->SetLocalScale({v, 1.f, 1.f});
}

void LoadingSceneM::Awake() {
    QualityM::AddCanceler(this);
}

void LoadingSceneM::Start() {
    StartTask(run());
}

void LoadingSceneM::Update() {
    if (!_canTouch) HInputModule::SetDT();
}

void LoadingSceneM::OnDestroy() {
    StopAllTasks();
    QualityM::RemCanceler(this);
    if (AppSettingM::ST()) QualityM::SetCancelTimer(CurrentTimings().qualityCheckSkipTime);
}

pf::Task LoadingSceneM::run() {
    const Timings tm = CurrentTimings();
    _op = pf::SceneManager::LoadSceneAsync(m_MainScene, true);
    if (_op) _op->allowSceneActivation = false;
    SetAlpha(m_CanvasGrp, 1.f);
    SetAlpha(m_FillBlackCG, 1.f);
    SetAlpha(m_Logo, 0.f);  // it rises out of the dark, whatever the fill does
    co_await pf::WaitFrame{};

    if (s_initAds) s_initAds.Invoke();
    StartTask(progressBar());
    float v = 0.f;
    const float rate = 1.f / std::max(tm.fadeinDur, MIN_DURATION);
    while (v < 1.f) {
        v += FadeStep() * rate;
        const float e = OutCubic(v);
        SetAlpha(m_FillBlackCG, 1.f - e);
        SetAlpha(m_Logo, std::pow(e, 6.f));
        co_await pf::WaitFrame{};
    }

    if (pf::CanvasGroup* fill = m_FillBlackCG.Get()) fill->gameObject()->SetActive(false);
    const double start = pf::Time::realtimeSinceStartupAsDouble();
    StartTask(warmUp());
    while (pf::Time::realtimeSinceStartupAsDouble() - start < tm.workTime || !_didWarmUpShader)
        co_await pf::WaitFrame{};

    // Frozen while the main scene's managers are made and started.
    pf::Time::SetTimeScale(0.f);
    if (_op) {
        _op->allowSceneActivation = true;
        while (!_op->isDone()) co_await pf::WaitFrame{};
        pf::SceneManager::SetActiveScene(m_MainScene);
    }
    co_await pf::WaitFrames(SETTLE_FRAMES);

    pf::Time::SetTimeScale(TimeM::CurScale());
    _canTouch = true;
    _isProgBarSpeedUp = true;
    // The bar fills up before the screen fades, so the player sees the loading finish; a bar that
    // cannot get there (no load operation to report it) holds the fade back a moment at most.
    for (int i = 0; i < BAR_FILL_FRAMES && _progBarAmt < 1.f; ++i) co_await pf::WaitFrame{};
    const float outRate = 1.f / std::max(m_FadeOutDuration, MIN_DURATION);
    float t = 0.f;
    while (true) {
        t = std::min(t + FadeStep() * outRate, 1.f);
        const float a = OutCubic(t), b = 1.f - a;
        SetAlpha(m_CanvasGrp, b);
        SetAlpha(m_Logo, std::pow(b, 4.f));
        SetAlpha(m_LoadingBarCG, b * b * b);
        if (pf::Transform* logo = m_LogoTra.Get()) logo->SetLocalScale(pf::Vec3(1.f + 0.1f * a));
        if (t >= 1.f) break;
        co_await pf::WaitFrame{};
    }
    _done = true;
    if (pf::CanvasGroup* screen = m_CanvasGrp.Get()) screen->gameObject()->SetActive(false);
    pf::SceneManager::UnloadSceneAsync(m_LoadingScene);
}

pf::Task LoadingSceneM::progressBar() {
    const Timings tm = CurrentTimings();
    setProgBarAmt(0.f);
    const float st = _op ? _op->progress() : 0.f;
    co_await pf::WaitRealSeconds(tm.fadeinDur * 0.5f);
    // The exact comparison can end because the step below snaps to 1 once the target is 1 and the
    // gap is under 1e-4.
    while (_progBarAmt != 1.f) {
        // Starting from 0.3, a progress of 0.6 is half of the way to 0.9 and shows as 0.45.
        // Without an operation the load counts as finished.
        float p = _op ? _op->progress() : 1.f;
        // The loading part fills 90 % of the bar, counted from the progress seen at the start.
        if (p < LOAD_HELD_PROGRESS)
            p = LOAD_HELD_PROGRESS *
                std::clamp((p - st) / std::max(LOAD_HELD_PROGRESS - st, 1e-6f), 0.f, 1.f);
        const float speed = _isProgBarSpeedUp ? FAST_PROG_BAR_SPD : tm.progBarSpd;
        // The share of the remaining gap closed in each frame: with a fixed step of 0.02 s, speed
        // 3 gives 0.06 and the fast speed 0.4. The clamp prevents overshooting.
        const float k = std::clamp(pf::Time::fixedDeltaTime() * speed, 0.f, 1.f);
        float next = _progBarAmt + (p - _progBarAmt) * k;
        // The last approach lands exactly on 1 rather than creeping towards it for ever.
        if (p >= 1.f && 1.f - next < 1e-4f) next = 1.f;
        // Keeps the bar from moving backwards if the target drops.
        setProgBarAmt(std::max(next, _progBarAmt));
        co_await pf::WaitFrame{};
    }
}

pf::Task LoadingSceneM::warmUp() {
    for (size_t i = 0; i < PreLoadShaders.size(); ++i) {
        pf::WarmUpShaders(PreLoadShaders[i]);
        ++_warmed;
        // No wait follows the last entry, so the flag rises in the frame that compiled it; an
        // empty list raises it without waiting.
        if (i + 1 < PreLoadShaders.size()) co_await pf::WaitFrame{};
    }
    _didWarmUpShader = true;
}

bool PtclDrawnFromSolverBuffer() {
    // Asked without making a backend: the first use of the compute device would make one.
    return pf::ComputeDevice::IsInitialized() &&
           dynamic_cast<const pf::GlBackend*>(&pf::ComputeDevice::backend()) != nullptr;
}

std::vector<std::vector<pf::ShaderVariantRef>> ShaderVariantsOfContents(bool solverBuffer) {
    std::set<std::pair<std::string, bool>> ptcl;  // pass, star
    if (auto list = LoadBuiltinContentPackList()) {
        for (const ContSetting* cs : list->GetAllContSettings()) {
            const bool star = cs->m_PtclShape == ContSetting::PtclShape::Star;
            ptcl.insert({cs->m_BlendAdd ? "drawPtclAdd" : "drawPtcl", star});
            if (cs->m_UseGlare) ptcl.insert({"drawGlare", star});
            if (cs->m_WakePw > 0.f) ptcl.insert({"drawWake", star});
            if (cs->m_DrawMode != ContSetting::DrawMode::Beads) ptcl.insert({"drawField", star});
        }
    }
    const auto particles = [&ptcl](bool direct) {
        std::vector<pf::ShaderVariantRef> out;
        for (const auto& [pass, star] : ptcl) {
            std::vector<std::string> keywords;
            if (star) keywords.emplace_back(DrawPtcl::STAR_KEYWORD);
            if (direct) keywords.emplace_back(DrawPtcl::SOLVER_BUF_KEYWORD);
            out.push_back({"ptcl_droplet", pass, std::move(keywords)});
        }
        return out;
    };
    // The copy's variants stay listed on the GL backend too: a solver buffer the GL cannot name
    // is drawn through the copy.
    std::vector<std::vector<pf::ShaderVariantRef>> entries{particles(false)};
    if (solverBuffer) entries.push_back(particles(true));
    entries.push_back(PostShaderVariantsOfContents());
    entries.push_back({{"blit", "", {}},
                       {"normal_map_blur", "", {}},
                       {"ui_canvas", "", {}},
                       {"ptcl_wake", "", {}},
                       {"ptcl_surface", "", {}}});
    return entries;
}
