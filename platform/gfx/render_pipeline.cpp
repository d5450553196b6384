#include "platform/gfx/render_pipeline.h"

#include "platform/gfx/gl_api.h"
#include "platform/gfx/material.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace pf {

namespace {

// Five levels from a quarter of the scene down to a sixty-fourth: smaller ones add a haze too
// faint to see (under 2 % anywhere in the shipped looks), and every level costs two passes, each
// a wait for all of a software GL's threads.
constexpr int kMaxBloomMips = 5;

float SrgbToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// A colour-grading tint: its hue and saturation with the luminance taken out, so (1,1,1) and
// (0,0,0) both mean "no tint" and only the w offset changes brightness.
Vec3 NormalisedTint(Vec4 v) {
    Vec3 c(v);
    float lum = glm::dot(c, Vec3(0.2126f, 0.7152f, 0.0722f));
    if (lum <= 1e-4f) return Vec3(1);
    return c / lum;
}

struct Ids {
    int bloomHigh = Shader::PropertyToID("_BloomHigh");
    int bloomTex = Shader::PropertyToID("_BloomTex");
    int bloomParams = Shader::PropertyToID("_BloomParams");
    int threshold = Shader::PropertyToID("_BloomThreshold");
    int vignette = Shader::PropertyToID("_VignetteParams");
    int vignetteColor = Shader::PropertyToID("_VignetteColor");
    int colorParams = Shader::PropertyToID("_ColorParams");
    int lift = Shader::PropertyToID("_Lift");
    int gamma = Shader::PropertyToID("_Gamma");
    int gain = Shader::PropertyToID("_Gain");
    int tone = Shader::PropertyToID("_ToneParams");
};
const Ids& PostIds() {
    static Ids ids;
    return ids;
}

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const std::string kClear = "clear", kBloom = "bloom", kFinal = "final", kUpscaleStage = "upscale", kUi = "ui";
// Variants of the final pass (post_final.glsl).
constexpr const char *kContrast = "POST_CONTRAST", *kHue = "POST_HUE", *kGamma = "POST_GAMMA",
                     *kUpscale = "POST_UPSCALE";

// The final pass's exposure factor, contrast factor, hue shift (turns) and saturation factor.
Vec4 ColorParams(const BlendedPost& post) {
    if (!post.colorAdjustmentsOn()) return Vec4(1, 1, 0, 1);
    const auto& ca = post.colorAdjustments;
    return Vec4(std::exp2(ca.postExposure), 1.f + std::clamp(ca.contrast, -100.f, 100.f) / 100.f,
                ca.hueShift / 360.f, 1.f + std::clamp(ca.saturation, -100.f, 100.f) / 100.f);
}

// The per-channel exponent of the gamma step (1: none).
Vec4 GammaExponent(const BlendedPost& post) {
    if (!post.liftGammaGainOn()) return Vec4(1, 1, 1, 0);
    const auto& lgg = post.liftGammaGain;
    return Vec4(1.f / glm::max(NormalisedTint(lgg.gamma) * (1.f + lgg.gamma.w), Vec3(1e-3f)), 0);
}

// The final pass's shoulder: start, room above it, and the exponent's scale. A start of 1 or more
// (or not a number) turns it off: nothing is above the start and nothing is added.
Vec4 ShoulderParams(float start) {
    if (!std::isfinite(start) || start >= 1.f) return Vec4(3.0e38f, 0, 0, 0);
    const float room = 1.f - start;
    return Vec4(start, room, -1.f / (room * std::log(2.f)), 0);
}

bool BeforeUi(RenderPassEvent e) {
    return e != RenderPassEvent::AfterPostProcessing;
}
bool AfterPost(RenderPassEvent e) {
    return e == RenderPassEvent::AfterPostProcessing;
}

}  // namespace

RenderPipeline::RenderPipeline(GfxDevice* device) : _device(device) {
}

RenderPipeline::~RenderPipeline() {
    _ctx.ReleaseTemporaries();
}

std::vector<std::string> RenderPipeline::FinalPassKeywords(const BlendedPost& post, bool upscale) {
    std::vector<std::string> out;
    const Vec4 color = ColorParams(post);
    if (color.y != 1.f) out.emplace_back(kContrast);
    if (color.z != 0.f) out.emplace_back(kHue);
    if (Vec3(GammaExponent(post)) != Vec3(1)) out.emplace_back(kGamma);
    if (upscale) out.emplace_back(kUpscale);
    return out;
}

void RenderPipeline::SetRenderScale(float s) {
    if (!std::isfinite(s)) return;
    _renderScale = std::clamp(s, 0.1f, 1.f);
}

Vec2Int RenderPipeline::screenSize() const {
    return _device ? _device->size() : _screenSize;
}

Vec2Int RenderPipeline::sceneSize() const {
    Vec2Int s = screenSize();
    return {std::max(1, int(std::lround(s.x * _renderScale))),
            std::max(1, int(std::lround(s.y * _renderScale)))};
}

void RenderPipeline::AddFeature(RenderFeature* f) {
    if (f && std::find(_features.begin(), _features.end(), f) == _features.end()) _features.push_back(f);
}

void RenderPipeline::RemoveFeature(RenderFeature* f) {
    std::erase(_features, f);
}

void RenderPipeline::EnsureMaterials() {
    if (!_bloomMat)
        _bloomMat = std::make_unique<Material>(ShaderLibrary::Default().Find("post_bloom"), "Bloom");
    if (!_finalMat)
        _finalMat = std::make_unique<Material>(ShaderLibrary::Default().Find("post_final"), "PostFinal");
    if (!_copyMat) _copyMat = std::make_unique<Material>(ShaderLibrary::Default().Find("blit"), "Upscale");
}

void RenderPipeline::Blit(const RenderTargetId& src, const RenderTargetId& dst, Material* m, int pass) {
    // Each step runs at once: later steps change the same material's inputs.
    _cmd.Clear();
    _cmd.Blit(src, dst, m, pass);
    _ctx.ExecuteCommandBuffer(_cmd);
}

void RenderPipeline::Effect(const char* name) {
    if (!_recording) return;
    DrawRecord r;
    r.kind = DrawKind::PostEffect;
    r.commandList = "PostProcessing";
    r.effect = name;
    _drawList.records.push_back(std::move(r));
}

void RenderPipeline::Stage(const std::string& name) {
    if (!_timing) return;
    if (_device) glFinish();
    const double now = NowMs();
    _stageTimes.push_back({name, now - _stageStart});
    _stageStart = now;
}

void RenderPipeline::RunPasses(const std::vector<QueuedPass>& passes, bool (*want)(RenderPassEvent)) {
    for (const QueuedPass& q : passes) {
        if (!want(q.pass->renderPassEvent)) continue;
        _ctx._current = _ctx.Resolve(RenderTargetId::CameraColor());
        _ctx.Bind(_ctx._current);
        q.pass->Execute(_ctx, _ctx._camera);
        Stage(*q.feature);
    }
}

void RenderPipeline::PostProcess(bool enabled) {
    _cmd.SetName("PostProcessing");
    const BlendedPost& post = _blended;
    if (!enabled) {
        Blit(RenderTargetId::CameraColor(), RenderTargetId::Screen(), nullptr, 0);
        return;
    }
    EnsureMaterials();
    const Ids& ids = PostIds();
    const RenderTargetDesc sceneDesc = _ctx.cameraTargetDesc();

    std::vector<std::shared_ptr<RenderTexture>> down, up;
    std::shared_ptr<RenderTexture> bloom;
    if (post.bloomOn()) {
        Effect("Bloom");
        const float t = SrgbToLinear(std::max(0.f, post.bloom.threshold));
        _bloomMat->SetVector(ids.threshold, Vec4(t, t * 0.5f, 0, 0));
        _bloomMat->SetVector(ids.bloomParams,
                             Vec4(post.bloom.intensity, std::clamp(post.bloom.scatter, 0.05f, 0.95f), 0, 0));
        std::vector<RenderTargetDesc> levels;
        // The chain starts at a quarter of the scene: a glow that wide gains nothing from the
        // half-size level, which would cost as much as all the smaller levels together.
        for (int w = sceneDesc.width / 4, h = sceneDesc.height / 4;
             int(levels.size()) < kMaxBloomMips && w >= 2 && h >= 2; w /= 2, h /= 2)
            levels.push_back(RenderTargetDesc{w, h, sceneDesc.format, false, FilterMode::Bilinear});
        auto get = [&](const RenderTargetDesc& d) { return _device ? _pool.Get(d) : nullptr; };
        for (const auto& d : levels) down.push_back(get(d));
        for (size_t i = 0; i + 1 < levels.size(); ++i) up.push_back(get(levels[i]));
        auto allMade = [](const auto& v) {
            return std::all_of(v.begin(), v.end(), [](auto& r) { return r != nullptr; });
        };
        const bool allocated = !_device || (allMade(down) && allMade(up));
        if (!levels.empty() && allocated) {
            Blit(RenderTargetId::CameraColor(), RenderTargetId::Of(down[0]), _bloomMat.get(), 0);
            for (size_t i = 1; i < down.size(); ++i)
                Blit(RenderTargetId::Of(down[i - 1]), RenderTargetId::Of(down[i]), _bloomMat.get(), 1);
            // Upsample from the smallest level, mixing each step with the next larger level.
            std::shared_ptr<RenderTexture> low = down.back();
            for (int i = int(up.size()) - 1; i >= 0; --i) {
                _bloomMat->SetTexture(ids.bloomHigh, down[i] ? down[i]->color() : nullptr);
                Blit(RenderTargetId::Of(low), RenderTargetId::Of(up[i]), _bloomMat.get(), 2);
                low = up[i];
            }
            _bloomMat->SetTexture(ids.bloomHigh, nullptr);
            bloom = low;
        }
        Stage(kBloom);
    }
    _finalMat->SetTexture(ids.bloomTex, bloom ? bloom->color() : nullptr);
    _finalMat->SetVector(ids.bloomParams, Vec4(bloom ? post.bloom.intensity : 0.f, 0, 0, 0));

    if (post.colorAdjustmentsOn()) Effect("ColorAdjustments");
    _finalMat->SetVector(ids.colorParams, ColorParams(post));
    const auto& lgg = post.liftGammaGain;
    if (post.liftGammaGainOn()) {
        Effect("LiftGammaGain");
        _finalMat->SetVector(ids.lift, Vec4(NormalisedTint(lgg.lift) * lgg.lift.w, 0));
        _finalMat->SetVector(ids.gain, Vec4(NormalisedTint(lgg.gain) * std::max(0.f, 1.f + lgg.gain.w), 0));
    } else {
        _finalMat->SetVector(ids.lift, Vec4(0));
        _finalMat->SetVector(ids.gain, Vec4(1, 1, 1, 0));
    }
    _finalMat->SetVector(ids.gamma, GammaExponent(post));
    const Vec2Int screen = screenSize();
    if (post.vignetteOn()) {
        Effect("Vignette");
        const Rgba c = post.vignette.color;
        _finalMat->SetVector(ids.vignetteColor,
                             Vec4(SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b), 1));
        // The falloff is stretched across by half the screen's aspect and reaches 1 at a corner.
        const float stretch = 0.5f + 0.5f * float(screen.x) / std::max(1, screen.y);
        _finalMat->SetVector(ids.vignette, Vec4(std::clamp(post.vignette.intensity, 0.f, 1.f), stretch,
                                                1.f / (stretch * stretch + 1.f), 0));
    } else {
        _finalMat->SetVector(ids.vignette, Vec4(0, 1, 0.5f, 0));
    }
    _finalMat->SetVector(ids.tone, ShoulderParams(_shoulder));
    FinalPass(sceneDesc);
    _finalMat->SetTexture(ids.bloomTex, nullptr);

    for (auto& rt : down)
        if (rt) _pool.Release(rt);
    for (auto& rt : up)
        if (rt) _pool.Release(rt);
}

void RenderPipeline::FinalPass(const RenderTargetDesc& sceneDesc) {
    const Vec2Int screen = screenSize();
    const bool scaled = sceneDesc.width != screen.x || sceneDesc.height != screen.y;
    const auto keywords = FinalPassKeywords(_blended, scaled);
    for (const char* k : {kContrast, kHue, kGamma, kUpscale})
        _finalMat->SetKeyword(k, std::find(keywords.begin(), keywords.end(), k) != keywords.end());
    if (!scaled) {
        Blit(RenderTargetId::CameraColor(), RenderTargetId::Screen(), _finalMat.get(), 0);
        Stage(kFinal);
        return;
    }
    // A scaled-down scene is graded at its own size and then stretched by a plain filtered copy:
    // the grading costs per pixel, the copy little more than writing the screen. The graded
    // picture stays linear (in the scene's format) until the copy encodes it, so the stretch
    // filters light as the scene's own filtering did: filtering encoded values would darken
    // small bright beads.
    std::shared_ptr<RenderTexture> graded;
    if (_device) graded = _pool.Get(sceneDesc);
    if (_device && !graded) {  // no room for it: the scene goes up ungraded rather than not at all
        Blit(RenderTargetId::CameraColor(), RenderTargetId::Screen(), nullptr, 0);
        return;
    }
    Blit(RenderTargetId::CameraColor(), RenderTargetId::Of(graded), _finalMat.get(), 0);
    Stage(kFinal);
    Blit(RenderTargetId::Of(graded), RenderTargetId::Screen(), _copyMat.get(), _copyMat->FindPass("upscale"));
    Stage(kUpscaleStage);
    if (graded) _pool.Release(graded);
}

void RenderPipeline::RenderFrame(std::span<const CameraData> cameras) {
    if (_recording) _drawList.Clear();
    _stageTimes.clear();
    if (_timing) {
        if (_device) glFinish();
        _stageStart = NowMs();
    }
    _blended = _post.Blend();
    const Vec2Int screen = screenSize();
    _ctx._device = _device;
    _ctx._post = &_blended;
    _ctx._pool = &_pool;
    _ctx._drawList = _recording ? &_drawList : nullptr;
    _ctx._screen = screen;
    _ctx._renderScale = _renderScale;
    if (_device) {
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    const Vec2Int scene = sceneSize();
    // No depth buffer: nothing drawn on the scene tests depth (the particles come in depth
    // order), and clearing one would cost as much as the colour.
    const RenderTargetDesc sceneDesc{
        scene.x, scene.y,
        (!_device || _device->SupportsFloatTargets()) ? TextureFormat::RGBA16F : TextureFormat::RGBA8, false,
        FilterMode::Bilinear};
    for (const CameraData& cam : cameras) {
        _ctx._camera = cam;
        _ctx._cameraTarget = _device ? _pool.Get(sceneDesc) : nullptr;
        _ctx._recordOnlyCameraDesc = _device ? RenderTargetDesc{} : sceneDesc;
        if (_device && !_ctx._cameraTarget) continue;

        _queue.Clear();
        _passes.clear();
        for (RenderFeature* f : _features) {
            if (!f->isActive()) continue;
            f->AddRenderPasses(_queue, cam);
            for (size_t i = _passes.size(); i < _queue.passes().size(); ++i)
                _passes.push_back({_queue.passes()[i], &f->name()});
        }
        std::stable_sort(_passes.begin(), _passes.end(), [](const QueuedPass& a, const QueuedPass& b) {
            return int(a.pass->renderPassEvent) < int(b.pass->renderPassEvent);
        });
        const std::vector<QueuedPass>& passes = _passes;

        _cmd.SetName("Clear");
        _cmd.Clear();
        _cmd.SetRenderTarget(RenderTargetId::CameraColor());
        _cmd.ClearRenderTarget(cam.backgroundColor);
        _ctx.ExecuteCommandBuffer(_cmd);
        Stage(kClear);

        RunPasses(passes, BeforeUi);
        PostProcess(cam.postProcessing);

        // After post-processing the camera target is the screen.
        auto sceneRt = std::move(_ctx._cameraTarget);
        _ctx._cameraTarget = nullptr;
        _ctx._recordOnlyCameraDesc = RenderTargetDesc{};
        RunPasses(passes, AfterPost);
        _ctx.ReleaseTemporaries();
        if (sceneRt) _pool.Release(sceneRt);
    }

    if (cameras.empty()) {
        _cmd.SetName("Clear");
        _cmd.Clear();
        _cmd.SetRenderTarget(RenderTargetId::Screen());
        _cmd.ClearRenderTarget(Rgba(0, 0, 0, 1));
        _ctx.ExecuteCommandBuffer(_cmd);
    }

    if (_uiHook) {
        CameraData ui;
        ui.name = "UI";
        ui.projection = glm::ortho(0.f, float(screen.x), 0.f, float(screen.y), -1.f, 1.f);
        ui.postProcessing = false;
        _ctx._camera = ui;
        _ctx._cameraTarget = nullptr;
        _ctx._current = _ctx.Resolve(RenderTargetId::Screen());
        _ctx.Bind(_ctx._current);
        _uiHook(_ctx);
        _ctx.ReleaseTemporaries();
        Stage(kUi);
    }
    if (_device) {
        glBindFramebuffer(GL_FRAMEBUFFER, _device->screenFramebuffer());
        glDisable(GL_BLEND);
    }
    _pool.EndFrame();
    ++_frames;
}

}  // namespace pf
