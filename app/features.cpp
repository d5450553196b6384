#include "app/features.h"

#include "app/compute_choice.h"
#include "app/kept_window_size.h"
#include "app/menu_options.h"
#include "app/remote_feature.h"
#include "app/scenes/loading_scene.h"
#include "app/scenes/main_scene.h"
#include "app/ui_report.h"
#include "audio/sound_options.h"
#include "audio/sound_scene.h"
#include "fluid/fluid_options.h"
#include "fluid/fluid_stats.h"
#include "fluid/particle_dump.h"
#include "platform/compute/compute_device.h"
#include "platform/gfx/shader.h"
#include "platform/input/input_hook.h"
#include "platform/scene/application.h"
#include "platform/scene/engine.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/ui_renderer.h"
#include "render/frame_time_stats.h"
#include "render/quality_m.h"
#include "render/render_scene.h"
#include "render/render_setup.h"
#include "shaders/cpu/cpu_programs.h"
#include "ui/clip_toast.h"
#include "ui/main_ui_scene.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>

namespace {

// The fluid: its options, what applying them made (the script source lives as long as the run)
// and the figures printed by --stats.
struct FluidFeature {
    FluidOptions options;
    FluidRun run;
    FluidStatsCollector stats;
};

FluidFeature& Fluid() {
    static FluidFeature s_fluid;
    return s_fluid;
}

// The renderer: a window, or headless pictures when --screenshot or --record asks for them.
// A headless run that wants no pictures simulates only, without GL.
struct RenderFeature {
    RenderOptions options;
    FrameTimeStats frameTimes;  // --stats: frame_ms_median, frame_ms_p99
    std::unique_ptr<RenderRuntime> runtime;
    std::unique_ptr<pf::UIRenderer> ui;  // the canvas over the finished frame
};

RenderFeature& Render() {
    static RenderFeature s_render;
    return s_render;
}

// The menus: the emulated device preset, the debug menu switch and the page shown first.
MenuOptions& Menus() {
    static MenuOptions s_menus;
    return s_menus;
}

bool StartMenus(AppRunner& /*runner*/) {
    // A screensaver shows the fluid alone, tapping itself, and keeps the stored settings.
    if (RunsAsScreensaver(Render().options)) {
        Menus().hideButtons = true;
        Menus().autoTap = true;
    }
    std::string error;
    if (!ApplyMenuDevice(Menus(), error)) {
        std::fprintf(stderr, "slosh: %s\n", error.c_str());
        return false;
    }
    return true;
}

// After the fluid and the sound: the menus' cells are bound to the managers those built.
bool StartMenusUi(AppRunner& runner) {
    ApplyMenuHaptics(runner.windowed());
    scenes::AddMainSceneExtension([](pf::GameObject* /*root*/) {
        // The touch area behind everything and the on-screen buttons: touches reach the fluid
        // through the input module, the same way for real and scripted fingers.
        ApplyMenuPrefs(Menus());
        MainUiHooks hooks;
        hooks.startPage = MenuStartPage(Menus());
        const MainUiScene ui = BuildMainUiScene(hooks);
        if (!Menus().uiReport.empty()) AddUiReporter(ui, Menus().uiReport);
        BuildClipToast(ui.canvas);
    });
    return true;
}

// Where the kernels run; decided once the renderer's context (if any) exists.
struct ComputeFeature {
    ComputeOptions options;
    ComputeSetup setup;
};

ComputeFeature& Compute() {
    static ComputeFeature s_compute;
    return s_compute;
}

SoundOptions& Sound() {
    static SoundOptions s_sound;
    return s_sound;
}

bool StartFluid(AppRunner& /*runner*/) {
    FluidFeature& f = Fluid();
    std::string error;
    // A window shows the emulated phone as well: --size gives its shape, --dpi its density, the
    // arrow keys tilt it, and its size follows the window from then on.
    if (!ApplyFluidOptions(f.options, /*installDevice=*/true, f.run, error)) {
        std::fprintf(stderr, "slosh: %s\n", error.c_str());
        return false;
    }
    pf::InstallInputHook();
    shaders::RegisterCpuPrograms();  // the compute backend's programs, before any component loads one
    // Readbacks complete on the main thread at the start of a later frame.
    pf::Engine::AddHook(pf::EnginePhase::PreUpdate, [] { pf::ComputeDevice::PumpReadbacks(); });
    scenes::AddMainSceneExtension([](pf::GameObject* root) {
        // The preferences are loaded by now, so --content can override the remembered look.
        ApplyFluidContentOption(Fluid().options);
        const FluidScene scene = BuildFluidScene(root, FluidSceneConfigOf(Fluid().options));
        if (Render().runtime) {
            AddRenderComponents(scene);
            AddQualityComponents(scene);
        }
    });
    return true;
}

// How long before the last frame a --screenshot run starts drawing.
constexpr int PICTURE_LEAD_SECONDS = 2;

bool StartRender(AppRunner& runner) {
    RenderFeature& r = Render();
    const bool wantsPictures = !r.options.screenshot.empty() || !r.options.record.empty();
    if (!runner.windowed() && !wantsPictures) return true;
    if (const std::string problem = PreparePictureTargets(r.options); !problem.empty()) {
        std::fprintf(stderr, "slosh: %s\n", problem.c_str());
        return false;
    }
    // Without its shaders a run draws black frames: say so instead of passing them off as pictures.
    if (const std::string& problem = pf::ShaderLibrary::Default().builtInFolderProblem(); !problem.empty()) {
        std::fprintf(stderr, "slosh: cannot draw: %s\n", problem.c_str());
        return false;
    }
    std::string error;
    RenderRuntime::Config cfg = RenderRuntime::ConfigOf(r.options, !runner.windowed());
    if (!runner.windowed() && runner.options().hz > 0) cfg.fps = runner.options().hz;
    if (runner.windowed() && !RunsAsScreensaver(r.options)) {
        const WindowSizeAsked asked{Fluid().options.size, Menus().device, r.options.fullscreen};
        if (const auto kept = KeptWindowSizeForRun(asked, pf::KeyValueStore::Shared())) {
            cfg.width = kept->x;
            cfg.height = kept->y;
        }
    }
    r.runtime = RenderRuntime::Create(cfg, &error);
    if (!r.runtime && runner.windowed()) {
        // A windowed run nobody can see would only run on unnoticed.
        std::fprintf(stderr, "slosh: cannot open a window (%s); try --headless\n", error.c_str());
        return false;
    }
    if (!r.runtime) {
        // Drawing is not essential to a run: the fluid goes on without pictures, but the pictures
        // asked for are missing, so the run ends as failed.
        std::fprintf(stderr, "slosh: cannot draw (%s); running without pictures\n", error.c_str());
        runner.ReportFailure();
        return true;
    }
    // A headless run that only wants its last picture draws only the frames leading to it: the
    // trail of moving beads and the blur build up over a few frames, never over more than these.
    const int frames = runner.options().frames;
    if (!runner.windowed() && r.options.record.empty() && !r.options.drawAll && frames > 0)
        pf::Application::SetRenderFromFrame(frames - PICTURE_LEAD_SECONDS * runner.options().hz);
    // An F9 clip that ends is named on screen (a cross when it could not be written).
    r.runtime->SetClipListener([](const std::string& path) {
        ClipToast::Show(path.empty() ? std::string("\u2715")
                                     : std::filesystem::path(path).filename().string());
    });
    r.ui = std::make_unique<pf::UIRenderer>();
    r.ui->Install(r.runtime->pipeline());
    if (!r.options.quality.empty()) QualityM::s_runMode = QualityModeOf(r.options.quality);
    // Unless --threads says otherwise, few compute workers beside a software rasteriser.
    if (const int t = r.runtime->computeThreadsBesideRenderer(); t > 0 && Fluid().options.threads < 0)
        pf::ComputeDevice::SetThreadCount(t);
    return true;
}

bool StartCompute(AppRunner& /*runner*/) {
    RenderFeature& r = Render();
    Compute().setup.Start(Compute().options, r.runtime ? &r.runtime->device() : nullptr, r.options.es);
    return true;
}

bool StartAudio(AppRunner& runner) {
    Sound().meter = Fluid().options.stats;
    if (!StartSound(Sound(), runner.windowed())) return false;
    // After the fluid's part: the rings listen to the solver, the pan reads the screen metrics.
    scenes::AddMainSceneExtension([](pf::GameObject* root) { BuildSoundScene(root, {!Sound().noMusic}); });
    return true;
}

// A size the user gave the window is the one the next run opens at.
void KeepUserWindowSize() {
    const RenderFeature& r = Render();
    if (!r.runtime) return;
    if (const auto size = r.runtime->userWindowSize()) KeepWindowSize(pf::KeyValueStore::Shared(), *size);
}

// Saves the last picture; the context stays until ReleaseGl, because the fluid's figures are
// read from its buffers after this and GPU buffers live on it. False when a picture that was
// asked for could not be written.
bool StopRender() {
    RenderFeature& r = Render();
    if (r.runtime) r.runtime->Finish();
    // A picture drawn without one of its shaders misses what that shader draws (often the fluid
    // itself): the run did not make the pictures it was asked for.
    const std::vector<std::string>& failed = pf::ShaderLibrary::Default().failedShaders();
    const bool wantsPictures = !r.options.screenshot.empty() || !r.options.record.empty();
    if (r.runtime && wantsPictures && !failed.empty()) {
        std::string names;
        for (const std::string& f : failed) names += (names.empty() ? "" : ", ") + f;
        std::fprintf(stderr, "slosh: the pictures lack what these shaders draw: %s\n", names.c_str());
        return false;
    }
    return !r.runtime || !r.runtime->picturesFailed();
}

void ReleaseGl() {
    RenderFeature& r = Render();
    Compute().setup.Shutdown();
    r.ui.reset();
    r.runtime.reset();
}

void StopFluid(AppRunner& runner) {
    FluidFeature& f = Fluid();
    if (!f.options.dumpParticles.empty()) {
        std::string error;
        if (!DumpParticles(f.options.dumpParticles, error)) {
            std::fprintf(stderr, "slosh: --dump-particles: %s\n", error.c_str());
            runner.ReportFailure();
        }
    }
    // The last line of the output, read while the solver still holds its particles.
    if (f.options.stats) {
        std::string json = f.stats.ToJson();
        if (!json.empty() && json.back() == '}') json.insert(json.size() - 1, "," + AudioStatsJson());
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(json, nullptr, false);
        if (!j.is_discarded()) {
            Render().frameTimes.AddTo(j);
            json = j.dump();
        }
        std::printf("%s\n", json.c_str());
    }
    scenes::ClearMainSceneExtensions();
    f.run = FluidRun();
}

}  // namespace

void AddFeatureOptions(std::vector<OptionAdder>& adders) {
    adders.push_back([](CLI::App& app) { AddFluidOptions(app, Fluid().options); });
    adders.push_back([](CLI::App& app) { AddRenderOptions(app, Render().options); });
    adders.push_back([](CLI::App& app) { AddMenuOptions(app, Menus()); });
    adders.push_back([](CLI::App& app) { AddComputeOptions(app, Compute().options); });
    adders.push_back([](CLI::App& app) { AddSoundOptions(app, Sound()); });
    AddRemoteOptions(adders);
}

void InstallFeatures(AppRunner& runner) {
    scenes::SetQuickLoading(!runner.windowed());
    InstallRemote(runner);
    runner.AddStartUp(&StartFluid);
    runner.AddStartUp(&StartMenus);
    runner.AddStartUp(&StartRender);
    runner.AddStartUp(&StartCompute);
    runner.AddStartUp(&StartAudio);
    runner.AddStartUp(&StartMenusUi);
    runner.AddBeforeFrame([] {
        if (Render().runtime) Render().runtime->PumpEvents();
    });
    runner.AddAfterFrame([] {
        Fluid().stats.OnFrame();
        Render().frameTimes.OnFrame();
    });
    // Shutdown hooks run in reverse: pictures are finished first, then the fluid's figures (which
    // read the sound's and, on the GPU, its buffers), then the sound, then the compute backend and
    // the GL context.
    runner.AddShutdown(&ReleaseGl);
    runner.AddShutdown(&StopSound);
    runner.AddShutdown([&runner] { StopFluid(runner); });
    runner.AddShutdown([&runner] {
        KeepUserWindowSize();
        if (!StopRender()) runner.ReportFailure();
    });
}
