#pragma once
// AppRunner: the program's run from start-up to exit.
//
//   1. data folder from the options; --dump-prefs prints the stored record (read-only; exit code 1
//      when there is none) and ends here; without --data-dir a store left in the working folder by
//      earlier builds is copied into the data folder once (the old file is kept)
//   2. engine with its clock (virtual, 1/hz s per frame when headless; 60 Hz by default) and seed
//   3. start-up hooks, then the start-up step before the first scene (the whole-app managers)
//   4. scene 0, which loads scene 1
//   5. frames: before-frame hooks, one engine step, after-frame hooks; until the app quits, a
//      signal asks it to (SIGINT, SIGTERM, SIGHUP), or --frames N have run (then it quits the way the app
//      quits, so OnApplicationQuit runs and the preferences are saved). With --headless frames run back to
//      back; otherwise they are paced to the target frame rate
//   6. shutdown hooks (in reverse order), then the engine and the store are closed
//
// Features plug in without editing the loop: rendering, input and the fluid add start-up,
// frame and shutdown hooks; command-line options come through OptionAdder (command_line.h).
// Main thread only.
#include "app/command_line.h"

#include <functional>
#include <string>
#include <vector>

class AppRunner {
public:
    using Hook = std::function<void()>;
    // A start-up hook that may fail: false ends the run with exit code 1.
    using StartHook = std::function<bool(AppRunner&)>;

    explicit AppRunner(AppOptions options);

    const AppOptions& options() const { return _opt; }
    // False when the program runs without a window (asked for, or no window support).
    bool windowed() const { return _windowed; }

    void AddStartUp(StartHook hook);  // after the engine starts, before the managers
    void AddBeforeFrame(Hook hook);   // before each engine step
    void AddAfterFrame(Hook hook);    // after each engine step
    void AddShutdown(Hook hook);      // after the last frame, before the engine stops

    // A feature could not do what was asked of it (a picture not written): the run goes on, but
    // ends with exit code 1.
    void ReportFailure() { _failed = true; }

    // The whole run; returns the exit code.
    int Run();

private:
    int dumpPrefs();
    bool startEngine();
    void loop();  // the frames, then the shutdown
    void shutdown();

    AppOptions _opt;
    bool _windowed = false;
    bool _failed = false;
    std::vector<StartHook> _startUp;
    std::vector<Hook> _beforeFrame;
    std::vector<Hook> _afterFrame;
    std::vector<Hook> _shutdown;
};
