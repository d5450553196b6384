#include "audio/sound_options.h"

#include "platform/audio/audio_engine.h"
#include "platform/native/haptic_plugin.h"
#include "platform/native/haptic_sdl.h"
#include "platform/scene/engine.h"

#include <fmt/format.h>

#include <cstdio>

namespace {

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

void AddSoundOptions(CLI::App& app, SoundOptions& opts) {
    app.add_option("--audio-out", opts.audioOut, "Write what the run sounded like to a WAV file")
        ->option_text("FILE");
    app.add_flag("--mute", opts.mute, "Open no sound device (the mix still runs, silently)");
    app.add_flag("--no-music", opts.noMusic, "Leave the background music out");
}

bool StartSound(const SoundOptions& opts, bool windowed) {
    pf::AudioConfig cfg;
    cfg.device = !windowed   ? pf::AudioDeviceKind::Offline
                 : opts.mute ? pf::AudioDeviceKind::Null
                             : pf::AudioDeviceKind::Sdl;
    std::string error;
    if (!pf::AudioEngine::Init(cfg, &error))
        std::fprintf(stderr, "slosh: no sound device (%s); running silently\n", error.c_str());
    // The recording is what the run was asked for: without it the run has failed, as one whose
    // screenshot cannot be written.
    const bool recording = opts.audioOut.empty() || pf::AudioEngine::StartRecording(opts.audioOut);
    if (!recording) std::fprintf(stderr, "slosh: cannot write %s\n", opts.audioOut.c_str());
    // The mix follows the frame: offline it renders the frame's samples, with a device it drains
    // the recorded copy.
    g_pumpHook = pf::Engine::AddHook(pf::EnginePhase::EndOfFrame, [] { pf::AudioEngine::Pump(); });
    if (windowed) pf::SetHapticDevice(pf::SdlGamepadHaptic::Create());
    return recording;
}

void StopSound() {
    if (g_pumpHook) pf::Engine::RemoveHook(g_pumpHook);
    g_pumpHook = 0;
    pf::AudioEngine::StopRecording();
    pf::AudioEngine::Shutdown();
    pf::SetHapticDevice(nullptr);
}

std::string AudioStatsJson() {
    const pf::AudioStats s = pf::AudioEngine::Stats();
    return fmt::format(
        "\"audio_device\":\"{}\",\"audio_underruns\":{},\"audio_voices_started\":{},\"audio_voices_dropped\":"
        "{},\"audio_peak_voices\":{},"
        "\"audio_peak\":{:.4f}",
        DeviceName(s.device), s.underruns, s.voicesStarted, s.voicesDropped, s.peakVoices, s.peakOut);
}
