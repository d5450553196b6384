#include "app/app_runner.h"

#include "app/make_dont_destroy_mgers.h"
#include "app/scenes/scene_ids.h"
#include "data/prefs_storage.h"
#include "platform/scene/application.h"
#include "platform/scene/clock.h"
#include "platform/scene/engine.h"
#include "platform/scene/host_loop.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/time.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/key_value_store.h"
#include "platform/tween/engine_hook.h"
#include "screen/sc_size_m.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

namespace {

std::atomic<bool> g_quitSignal{false};

extern "C" void OnQuitSignal(int) {
    g_quitSignal.store(true);
}

// Earlier builds kept the store in the working folder. The first run that finds one there and
// none in the data folder copies it over, once; the old file stays as it was (still readable with
// --data-dir .), so nothing is lost whichever build runs next.
void AdoptWorkingFolderStore() {
    namespace fs = std::filesystem;
    const std::string name = pf::KeyValueStore::kFileName;
    const std::string target = pf::DataFolder::Path() + "/" + name;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec)) || !fs::is_regular_file(fs::symlink_status(name, ec)))
        return;
    if (fs::equivalent(fs::current_path(ec), pf::DataFolder::Path(), ec)) return;
    const std::unique_ptr<pf::KeyValueStore> old = pf::KeyValueStore::OpenReadOnly(name);
    if (!old || !old->Has(PrefsStorage::PREFS_KEY())) return;
    if (old->CopyTo(target))
        std::fprintf(stderr, "slosh: the preferences in ./%s now live in %s (the old file is kept)\n",
                     name.c_str(), pf::DataFolder::Path().c_str());
}

uint32_t FreshSeed() {
    return std::random_device{}();
}

// Sleeps until the next frame is due. Deadlines follow a fixed grid, so the sleep's own lateness
// does not slow the rate; after a long frame the grid starts again from now instead of running
// the missed frames back to back (the engine caps the time step of that long frame).
std::chrono::steady_clock::time_point PaceFrame(std::chrono::steady_clock::time_point deadline, int fps) {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(1'000'000'000LL / fps);
    const auto now = Clock::now();
    deadline += period;
    if (deadline < now - period) deadline = now;
    std::this_thread::sleep_until(deadline);
    return deadline;
}

}  // namespace

AppRunner::AppRunner(AppOptions options) : _opt(std::move(options)) {
}

void AppRunner::AddStartUp(StartHook hook) {
    _startUp.push_back(std::move(hook));
}
void AppRunner::AddBeforeFrame(Hook hook) {
    _beforeFrame.push_back(std::move(hook));
}
void AppRunner::AddAfterFrame(Hook hook) {
    _afterFrame.push_back(std::move(hook));
}
void AppRunner::AddShutdown(Hook hook) {
    _shutdown.push_back(std::move(hook));
}

int AppRunner::Run() {
    if (!_opt.dataDir.empty()) pf::DataFolder::SetPath(_opt.dataDir);
    if (_opt.dumpPrefs) return dumpPrefs();
    if (_opt.dataDir.empty()) AdoptWorkingFolderStore();
    // A folder asked for and not there to save in would lose every change without a word.
    if (!pf::DataFolder::Ensure()) {
        const int err = errno;
        std::fprintf(stderr, "slosh: cannot create the data folder %s (%s)%s\n",
                     pf::DataFolder::Path().c_str(), std::strerror(err),
                     _opt.dataDir.empty() ? "; nothing will be saved" : "");
        if (!_opt.dataDir.empty()) return 1;
    }

    // A window needs a display; without one the run goes on headless and says so.
    _windowed = !_opt.headless && pf::HostLoop::HasDisplay();
    if (!_opt.headless && !_windowed) std::fprintf(stderr, "slosh: no display found; running headless\n");

    if (!startEngine()) {
        shutdown();
        return 1;
    }
    loop();  // in a page, returns at once: the frames and the shutdown after them come later
    return _failed ? 1 : 0;
}

int AppRunner::dumpPrefs() {
    // Looking must change nothing: no folder or store is made, nothing damaged is set aside.
    const std::string file = pf::DataFolder::Path() + "/" + pf::KeyValueStore::kFileName;
    std::string why;
    const std::unique_ptr<pf::KeyValueStore> store = pf::KeyValueStore::OpenReadOnly(file, &why);
    if (!store) {
        std::fprintf(stderr, "slosh: no preferences record: %s (%s)\n", why.c_str(), file.c_str());
        return 1;
    }
    if (!store->Has(PrefsStorage::PREFS_KEY())) {
        std::fprintf(stderr, "slosh: no preferences record in %s\n", file.c_str());
        return 1;
    }
    const std::string json = PrefsStorage::StoredJson(*store);
    if (json.empty()) {
        std::fprintf(stderr, "slosh: the preferences record in %s cannot be decoded\n", file.c_str());
        return 1;
    }
    std::printf("%s\n", json.c_str());
    return 0;
}

bool AppRunner::startEngine() {
    pf::EngineConfig cfg;
    // Without a window there is nothing to pace against: frames follow a virtual clock.
    if (_windowed)
        cfg.clock = std::make_shared<pf::RealClock>();
    else
        cfg.clock = std::make_shared<pf::VirtualClock>(1.0 / double(_opt.hz > 0 ? _opt.hz : 60));
    cfg.seed = _opt.seed ? *_opt.seed : FreshSeed();
    pf::Engine::Init(cfg);
    pf::tw::InstallEngineHook();

    // A closed terminal ends the run the way the app quits, so the preferences are saved.
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
    std::signal(SIGHUP, OnQuitSignal);

    for (const StartHook& hook : _startUp)
        if (hook && !hook(*this)) return false;

    // The two start-up steps before the first scene: screen metrics (when the size is known),
    // then the whole-app managers.
    ScSizeM::OnBeforeSceneLoad();
    MakeDontDestroyMgers::OnBeforeSceneLoad();
    scenes::RegisterAll();
    return pf::SceneManager::LoadScene(scenes::LOADING);
}

void AppRunner::loop() {
    using Clock = std::chrono::steady_clock;
    int frame = 0;
    Clock::time_point deadline = Clock::now();
    pf::HostLoop::Run(
        [&] {
            if (pf::Engine::IsQuitRequested()) return false;
            if (g_quitSignal.load() || (_opt.frames > 0 && frame >= _opt.frames)) {
                pf::Application::Quit();  // outside a frame: delivered at once
                return false;
            }
            for (const Hook& h : _beforeFrame) h();
            pf::Engine::Step();
            for (const Hook& h : _afterFrame) h();
            ++frame;
            // Without a window frames run as fast as they can; in a window at the app's frame rate
            // (which a page's browser keeps itself).
            const int fps = pf::Application::targetFrameRate();
            if (_windowed && fps > 0 && !pf::HostLoop::PacesFrames()) deadline = PaceFrame(deadline, fps);
            return true;
        },
        [this] { shutdown(); });
}

void AppRunner::shutdown() {
    for (auto it = _shutdown.rbegin(); it != _shutdown.rend(); ++it)
        if (*it) (*it)();
    pf::Engine::Shutdown();
    pf::KeyValueStore::CloseShared();
}
