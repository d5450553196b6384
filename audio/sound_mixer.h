#pragma once
// The app's mixer layout (the "mixer asset", built in code):
//   Out                     OUT_DB of make-up gain: the sources are made with headroom, the mix
//   │                       is brought up here to its playing level (the limiter stays a safety)
//   Master  "VolByScript"   everything
//   ├─ SE   "VolSE"         effects
//   │  ├─ LV "VolLV"        level sounds (paused with the simulation)
//   │  └─ UI                interface sounds
//   └─ BGM  "VolBGM"        background sounds and the music
// The rings and the music send to the mixer's shared reverb; interface sounds stay dry.
// Building it twice gives the same groups. Main thread only.
#include "platform/audio/audio_mixer.h"

struct SoundMixer {
    static constexpr float OUT_DB = 7.5f;
    static constexpr float RING_REVERB = 0.35f;  // reverb sends, linear
    static constexpr float MUSIC_REVERB = 0.25f;

    pf::AudioMixer* mixer = nullptr;
    int grpLV = 0, grpUI = 0, grpBGM = 0;

    static SoundMixer Build();
};
