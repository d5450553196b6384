/*
 * Connects the command line to the audio engine and the ring log for one run. AddSoundOptions
 * binds the flags, StartSound opens the device and outputs and hooks the per-frame work, and
 * StopSound takes it down in an order that lets the log finish while the engine still answers.
 * AudioStatsJson reads the engine's statistics and the ring counts.
 */
#include "audio/sound_options.h"

#include "audio/ring_log.h"
#include "platform/audio/audio_engine.h"
#include "platform/native/haptic_plugin.h"
#include "platform/native/haptic_sdl.h"
#include "platform/scene/engine.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>

namespace {

// 0 means no hook is installed.
int g_pumpHook = 0;

const char* DeviceName(pf::AudioDeviceKind k) {
    switch (k) {
        case pf::AudioDeviceKind::Sdl:
            return "sdl";
        case pf::AudioDeviceKind::Offline:
            return "offline";
        case pf::AudioDeviceKind::Null:
            return "null";
    }
    return "null";
}

}  // namespace

// The options are bound by reference, so `opts` must still exist when `app` parses.
void AddSoundOptions(CLI::App& app, SoundOptions& opts) {
    app.add_option("--audio-out", opts.audioOut, "Write what the run sounded like to a WAV file")
        ->option_text("FILE");
    app.add_flag("--mute", opts.mute, "Open no sound device (the mix still runs, silently)");
    app.add_flag("--no-music", opts.noMusic, "Leave the background music out");
    app.add_option("--sound-log", opts.soundLog, "Write one JSON line per ring to FILE")->option_text("FILE");
}

bool StartSound(const SoundOptions& opts, bool windowed) {
    pf::AudioConfig cfg;
    // Without a window the device is Offline whether or not --mute was given.
    cfg.device = !windowed   ? pf::AudioDeviceKind::Offline
                 : opts.mute ? pf::AudioDeviceKind::Null
                             : pf::AudioDeviceKind::Sdl;
    std::string error;
    // A missing device only prints a warning; the return value depends on the recording and the
    // ring log alone.
    if (!pf::AudioEngine::Init(cfg, &error))
        std::fprintf(stderr, "slosh: no sound device (%s); running silently\n", error.c_str());
    // The recording is what the run was asked for: without it the run has failed, as one whose
    // screenshot cannot be written. So has a ring log that cannot be written.
    const bool recording = opts.audioOut.empty() || pf::AudioEngine::StartRecording(opts.audioOut);
    if (!recording) std::fprintf(stderr, "slosh: cannot write %s\n", opts.audioOut.c_str());
    if (opts.meter) pf::AudioEngine::StartMetering();
    // Must come before Open, which begins with a Close that would write rings left from an earlier
    // run.
    RingLog::Reset();
    const bool logging = opts.soundLog.empty() || RingLog::Open(opts.soundLog);
    if (!logging) std::fprintf(stderr, "slosh: cannot write %s\n", opts.soundLog.c_str());
    // The mix follows the frame: offline it renders the frame's samples, with a device it drains
    // the recorded copy.
    g_pumpHook = pf::Engine::AddHook(pf::EnginePhase::EndOfFrame, [] {
        // Pumped first, so offline a ring that runs out in this frame's samples is logged in the
        // same frame.
        pf::AudioEngine::Pump();
        RingLog::Poll();
    });
    if (windowed) pf::SetHapticDevice(pf::SdlGamepadHaptic::Create());
    return recording && logging;
}

void StopSound() {
    // The hook goes first, so no later frame pumps an engine that has been shut down.
    if (g_pumpHook) pf::Engine::RemoveHook(g_pumpHook);
    g_pumpHook = 0;
    pf::AudioEngine::StopRecording();
    // This last poll gives finished rings their real end before Close marks the rest as "playing".
    // Both must precede Shutdown, because Poll asks the engine about each voice.
    RingLog::Poll();
    RingLog::Close();
    pf::AudioEngine::Shutdown();
    pf::SetHapticDevice(nullptr);
}

namespace {

// JSON has no infinity or NaN, so such a reading becomes null.
std::string Db(double v) {
    return std::isfinite(v) ? fmt::format("{:.2f}", v) : "null";
}

}  // namespace

// Returns bare members without the surrounding braces, for the caller to place inside an object.
// The loudness fields appear only when metering ran.
std::string AudioStatsJson() {
    const pf::AudioStats s = pf::AudioEngine::Stats();
    const RingCounts r = RingLog::Counts();
    std::string out = fmt::format(
        "\"audio_device\":\"{}\",\"audio_underruns\":{},\"audio_voices_started\":{},\"audio_voices_dropped\":"
        "{},\"audio_peak_voices\":{},\"audio_peak\":{:.4f},\"rings_started\":{},\"rings_skipped\":{},"
        "\"rings_stolen\":{},\"rings_refused\":{}",
        DeviceName(s.device), s.underruns, s.voicesStarted, s.voicesDropped, s.peakVoices, s.peakOut,
        r.started, r.skipped, r.stolen, r.refused);
    if (s.metered)
        out +=
            fmt::format(",\"audio_lufs\":{},\"audio_true_peak_db\":{}", Db(s.loudnessLufs), Db(s.truePeakDb));
    return out;
}
