#pragma once
// A main scene with sound, as the program builds it: the engine on a virtual clock (0.05 s frames),
// tweens, the offline mix pumped at the end of every frame, preferences in a temporary folder, the
// pools and the sound part of the scene (without music unless asked). Clips and definitions are
// the real assets.
#include "audio/haptic_m.h"
#include "audio/sound_m.h"
#include "audio/sound_scene.h"
#include "audio/sound_vol_m.h"
#include "core/pool_m.h"
#include "core/time_m.h"
#include "data/prefs_m.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_source.h"
#include "platform/native/haptic_plugin.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/storage_test_support.h"
#include "screen/sc_size_m.h"
#include "support/ui_scene_fixture.h"
#include "ui/dialog_m.h"
#include "ui/ui_button_actions.h"

class SoundSceneTest : public uitest::UISceneTest {
protected:
    void SetUp() override {
        pf::DataFolder::SetPath(dir.path());
        UISceneTest::SetUp();
        StonBase::ResetForTests();
        SoundM::ResetForTests();
        HapticM::ResetForTests();
        pf::AudioEngine::Init({});
        pf::Engine::AddHook(pf::EnginePhase::EndOfFrame, [] { pf::AudioEngine::Pump(); });
        ScSizeM::ViewAreaDiagonalHalf_Inv = 0.05f;
        pf::GameObject* mgr = pf::GameObject::Create("DontDestroyManager");
        prefs = mgr->AddComponent<PrefsM>();
        root = pf::GameObject::Create("Root");
        root->SetTag(StonBase::ROOT_TAG);
        pool = pf::GameObject::Create("PoolM", root)->AddComponent<PoolM>();
    }
    void TearDown() override {
        UISceneTest::TearDown();
        pf::AudioEngine::Shutdown();
        pf::AudioClips::Clear();
        pf::AudioEngine::Mixer().Clear();
        pf::SetHapticDevice(nullptr);
        ButtonHaptic::s_selection = nullptr;
        DialogM::s_notification = nullptr;
        StonBase::ResetForTests();
        SoundM::ResetForTests();
        HapticM::ResetForTests();
        pf::KeyValueStore::CloseShared();
        pf::DataFolder::SetPath("");
    }
    SoundScene Build(bool music = false) {
        scene = BuildSoundScene(root, {music});
        return scene;
    }
    static float Param(const char* name) {
        float dB = 0.f;
        EXPECT_TRUE(pf::AudioEngine::Mixer().GetFloat(name, dB)) << name;
        return dB;
    }
    // Sound objects taken from the pool that are still out.
    int ActiveSoundObjects() {
        int n = 0;
        for (const auto& h : pool->GetPooledList(&SoundM::s_soundPrefab))
            if (h && h->activeSelf()) ++n;
        return n;
    }
    std::vector<pf::AudioSource*> Sources() {
        std::vector<pf::AudioSource*> out;
        for (const auto& h : pool->GetPooledList(&SoundM::s_soundPrefab))
            if (h && h->activeSelf()) out.push_back(h->GetComponent<pf::AudioSource>());
        return out;
    }

    storage_test::TempDir dir;
    PrefsM* prefs = nullptr;
    pf::GameObject* root = nullptr;
    PoolM* pool = nullptr;
    SoundScene scene;
};
