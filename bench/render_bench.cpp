// A full rendered frame, headless, at phone resolution (1080 x 2400), of the real scene: 8192
// particles of the solver drawn by the particle pass (a content with glare), then bloom,
// colour adjustments and vignette from the content, and the scale-up to the screen. Measured at
// render scale 1 and 0.5, and at the desktop window's size (424 x 942, scale 1), where the
// per-particle work rather than the pixels decides.
//   BM_RenderFrame      the rendering alone: particle copy, draws, post-processing, present,
//                       waiting for the GPU (the solver's frame runs outside the timing)
//   BM_WholeFrame       one engine frame as the program runs it: solver and rendering
//   BM_RenderFrameLiquid  BM_RenderFrame of a look with the liquid surface (Water)
//   BM_RenderStages     BM_RenderFrame with every stage waited for and timed: counters
//                       ms_<stage> (clear, DrawPtcl = particle copy and draws, the blur pass,
//                       bloom, final = colour pass, upscale = the stretch of a scaled-down
//                       picture to the screen), a mean per frame
//   BM_PtclCopy         the particle copy alone (main thread): reading the solver's records,
//                       the depth order, the draw records and their upload
// The counter ptcl_copies_per_frame must stay at 1: the particles cross to the GL once per
// rendered frame.
#include "contents/content_m.h"
#include "fluid/default_matcap.h"
#include "platform/scene/engine.h"
#include "render/draw_ptcl.h"
#include "render/fluid_ptcl_source.h"
#include "render/look_world.h"
#include "render/ptcl_gl_buffer.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

constexpr const char* kContent = "Sapphire";  // glare and bloom
constexpr const char* kLiquid = "Water";      // the liquid surface under small beads

void Report(benchmark::State& state, LookWorld& world, uint64_t uploads0, uint64_t frames0) {
    const uint64_t uploads = world.parts().drawPtcl->ptclUploads() - uploads0;
    const uint64_t frames = world.render()->framesRendered() - frames0;
    state.counters["ptcl_copies_per_frame"] = frames ? double(uploads) / double(frames) : 0.0;
    const pf::Vec2Int scene = world.render()->pipeline().sceneSize();
    state.counters["scene_px"] = double(scene.x) * scene.y;
    state.SetLabel(world.render()->device().rendererName());
}

// The screen of a run: range(1) is its width (1080: the phone, 424: the window), portrait.
int ScreenHeight(int width) {
    return width == 1080 ? 2400 : 942;
}

void RenderFrames(benchmark::State& state, bool stages, const char* content = kContent) {
    const int w = int(state.range(1));
    LookWorld world({.width = w, .height = ScreenHeight(w), .particles = 8192, .content = content});
    if (!world.hasRenderer()) {
        state.SkipWithError(("no headless GL: " + world.error()).c_str());
        return;
    }
    pf::RenderPipeline& pipe = world.render()->pipeline();
    pipe.SetRenderScale(float(state.range(0)) / 100.f);
    pipe.SetStageTiming(stages);
    std::map<std::string, double> stageMs;
    world.Run(60);         // the fluid settles
    world.RunRendered(2);  // shaders compiled, target pool filled
    world.render()->device().Finish();
    const uint64_t uploads0 = world.parts().drawPtcl->ptclUploads(),
                   frames0 = world.render()->framesRendered();
    for (auto _ : state) {
        state.PauseTiming();
        pf::Engine::Step();
        state.ResumeTiming();
        world.render()->RenderNow();
        world.render()->device().Finish();
        for (const auto& st : pipe.stageTimes()) stageMs[st.name] += st.ms;
    }
    Report(state, world, uploads0, frames0);
    for (const auto& [name, ms] : stageMs) state.counters["ms_" + name] = ms / double(state.iterations());
}

void BM_RenderFrame(benchmark::State& state) {
    RenderFrames(state, false);
}
void BM_RenderStages(benchmark::State& state) {
    RenderFrames(state, true);
}
void BM_RenderFrameLiquid(benchmark::State& state) {
    RenderFrames(state, false, kLiquid);
}

void BM_WholeFrame(benchmark::State& state) {
    const int w = int(state.range(1));
    LookWorld world(
        {.width = w, .height = ScreenHeight(w), .particles = 8192, .content = kContent, .renderHook = true});
    if (!world.hasRenderer()) {
        state.SkipWithError(("no headless GL: " + world.error()).c_str());
        return;
    }
    world.render()->pipeline().SetRenderScale(float(state.range(0)) / 100.f);
    world.Run(62);
    world.render()->device().Finish();
    const uint64_t uploads0 = world.parts().drawPtcl->ptclUploads(),
                   frames0 = world.render()->framesRendered();
    for (auto _ : state) {
        pf::Engine::Step();
        world.render()->device().Finish();
    }
    Report(state, world, uploads0, frames0);
}

void BM_PtclCopy(benchmark::State& state) {
    LookWorld world({.width = 424, .height = 942, .particles = 8192, .content = kContent});
    if (!world.hasRenderer()) {
        state.SkipWithError(("no headless GL: " + world.error()).c_str());
        return;
    }
    world.Run(60);
    const ContSetting* sel = ContentM::ST() ? ContentM::ST()->Selected() : nullptr;
    int count = 0;
    const pf::GpuBuffer* src = CurrentPtclBuffer(world.parts().drawPtcl->m_FluidSPH, nullptr, count);
    if (!sel || !src) {
        state.SkipWithError("no content or no particles");
        return;
    }
    const pf::TextureView matcap = ResolveMatcap(sel->m_PtclTex);
    const PtclLook look = PtclLookOf(*sel, matcap);
    PtclGlBuffer copy;
    int64_t frame = 0;
    for (auto _ : state) {
        if (!copy.Sync(src, count, look, ++frame)) {
            state.SkipWithError("the copy failed");
            return;
        }
    }
    world.render()->device().Finish();
}

// Full and half render scale on a phone-sized screen, and the desktop window's size.
void ScalesAndSizes(benchmark::internal::Benchmark* b) {
    b->Args({100, 1080})->Args({50, 1080})->Args({100, 424})->ArgNames({"scale_pct", "width"});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_RenderFrame)->Apply(ScalesAndSizes);
BENCHMARK(BM_RenderStages)->Apply(ScalesAndSizes);
BENCHMARK(BM_RenderFrameLiquid)->Apply(ScalesAndSizes);
BENCHMARK(BM_WholeFrame)->Apply(ScalesAndSizes);
BENCHMARK(BM_PtclCopy)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
