#pragma once
// The sound part of the main scene, built in code: the sound manager, the output scale, the
// fluid's sound maker and (unless left out) the music, as children of the scene's root; the
// buttons' selection feedback (a haptic tick and a soft click) and the dialogs' notification tap.
// Call after the pools exist (PoolM under the same root). Main thread only.
#include "platform/scene/game_object.h"

class SoundM;
class SoundVolM;
class MusicBGM;
class PtclSound;

struct SoundSceneConfig {
    bool music = true;
};

struct SoundScene {
    SoundM* sound = nullptr;
    SoundVolM* volume = nullptr;
    MusicBGM* music = nullptr;  // nullptr when left out
    PtclSound* ptclSound = nullptr;
};

SoundScene BuildSoundScene(pf::GameObject* root, const SoundSceneConfig& config = {});

// What a button, slider or toggle gives when operated: HapticM::Selection and "SE_Tick".
void ButtonFeedback();
