/*
 * Builds the group tree on the engine's mixer, parents first because each child needs its parent's
 * index, and exposes one level parameter on every group but UI.
 */
#include "audio/sound_mixer.h"

#include "platform/audio/audio_engine.h"

SoundMixer SoundMixer::Build() {
    pf::AudioMixer& m = pf::AudioEngine::Mixer();
    const int master = m.AddGroup("Master");
    const int se = m.AddGroup("SE", master);
    SoundMixer out;
    // Borrowed from the engine; the returned struct does not own it.
    out.mixer = &m;
    out.grpLV = m.AddGroup("LV", se);
    out.grpUI = m.AddGroup("UI", se);
    out.grpBGM = m.AddGroup("BGM", master);
    // Taken names are refused, so a second build changes nothing.
    m.ExposeParameter("VolByScript", master);
    m.ExposeParameter("VolSE", se);
    m.ExposeParameter("VolLV", out.grpLV);
    m.ExposeParameter("VolBGM", out.grpBGM);
    return out;
}
