#include "audio/sound_mixer.h"

#include "platform/audio/audio_engine.h"

SoundMixer SoundMixer::Build() {
    pf::AudioMixer& m = pf::AudioEngine::Mixer();
    const int out = m.AddGroup("Out");
    m.SetGroupDb(out, OUT_DB);
    const int master = m.AddGroup("Master", out);
    const int se = m.AddGroup("SE", master);
    SoundMixer layout;
    layout.mixer = &m;
    layout.grpLV = m.AddGroup("LV", se);
    layout.grpUI = m.AddGroup("UI", se);
    layout.grpBGM = m.AddGroup("BGM", master);
    // One soft room for the rings and the music; the buttons' ticks stay dry and close.
    m.SetGroupSend(layout.grpLV, RING_REVERB);
    m.SetGroupSend(layout.grpBGM, MUSIC_REVERB);
    // Taken names are refused, so a second build changes nothing.
    m.ExposeParameter("VolByScript", master);
    m.ExposeParameter("VolSE", se);
    m.ExposeParameter("VolLV", layout.grpLV);
    m.ExposeParameter("VolBGM", layout.grpBGM);
    return layout;
}
