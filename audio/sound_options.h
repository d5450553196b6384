#pragma once
// The command-line options of the sound and what they set up:
//   --audio-out FILE  write what the run sounded like to a WAV file (headless: the offline mix on
//                     the virtual clock; in a window: a copy of what the device played)
//   --mute            open no sound device; the mix still runs, silently
//   --no-music        leave the background music out
//   --sound-log FILE  one JSON line per ring: when, which clip, pitch, volume, level, pan, and why
//                     it stopped (RingLog)
// StartSound opens the output (SDL in a window, offline headless; when no device opens the run
// goes on silently and says so once on stderr), installs the haptic device in a window and
// registers the per-frame pump. StopSound closes the files and the output. AudioStatsJson gives the
// fields --stats adds (with `meter` set, the integrated loudness and true peak of the whole run).
// Main thread only.
#include <CLI/CLI.hpp>

#include <string>

struct SoundOptions {
    std::string audioOut;
    bool mute = false;
    bool noMusic = false;
    std::string soundLog;
    bool meter = false;  // measure the loudness of the run (set from --stats)
};

void AddSoundOptions(CLI::App& app, SoundOptions& opts);
// False when --audio-out cannot be written (said on stderr); the sound is set up all the same.
bool StartSound(const SoundOptions& opts, bool windowed);
void StopSound();
// `"audio_device":"offline","audio_underruns":0,...` (no braces), for the --stats line.
std::string AudioStatsJson();
