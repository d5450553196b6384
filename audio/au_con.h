#pragma once
// Sound definitions: AuCon is one named sound (clips with volume, pitch and randomisation rules),
// AuClipSet one clip of it with its own volume, AuConList the app's list of definitions.
//
// Definitions are JSON data assets: "sounds/defs/<name>" holds one AuCon (its asset name is its
// key), "sounds/SoundList" names the definitions of the list in order. A clip is named by its
// resource name ("sounds/se_rin_glass") and decoded once. Unknown fields are ignored, missing ones
// keep their defaults, a clip that cannot be found is left out; a definition with no clips left
// plays nothing.
//
// Playing goes through SoundM::ST(); without it nothing sounds. Random draws use pf::Random, so a
// seeded run repeats its choices. Main thread only.
#include "platform/audio/audio_clip.h"
#include "platform/base/types.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class PlayTyp : int32_t;

struct AuClipSet {
    pf::ClipPtr m_Clip;
    float m_Vol = 1.f;
};

class AuCon {
public:
    std::string name;  // the asset name
    bool m_Mute = false;
    bool m_IsPlayAll = false;
    int32_t m_Priority = 128;
    float m_Volume = 1.f;
    float m_Pitch = 1.f;
    float m_RandVol = 0.f;
    float m_RandPit = 0.f;
    std::vector<int32_t> m_PitchScale;
    float m_Delay = 0.f;
    std::vector<AuClipSet> m_Clips;

    void Init();

    void PlaySE_LV(pf::Vec3 pos, float vol = 1.f, float pit = 1.f, float delay = 0.f);
    void PlaySE_UI(float vol = 1.f, float pit = 1.f, float delay = 0.f);
    void PlaySE_BG(pf::Vec3 pos, float vol = 1.f, float pit = 1.f, float delay = 0.f);
    void PlaySE(PlayTyp typ, pf::Vec3 pos, float vol, float pit, float delay);
    // The same with a pitch that is already a step of the scale (the caller chose the step), so
    // the definition's own step is not drawn on top of it.
    void PlaySE_LVInScale(pf::Vec3 pos, float vol, float pit, float delay);

    // The clip index the next play uses, without close repeats (records the choice).
    int selectClip();
    float calVol(float x) const;
    float calPit(float x, bool drawStep = true) const;

    bool usePitScale() const { return _usePitScale; }
    const std::vector<float>& pitchAry() const { return _pitchAry; }
    // The scale's entries in rising order, without repeats (empty without a scale).
    const std::vector<int32_t>& scaleSorted() const { return _scaleSorted; }
    const std::deque<int32_t>& preIdxAry() const { return _preIdxAry; }

    // The definition of the asset "sounds/defs/<name>"; nullopt when it is missing or not JSON.
    // A definition or list file is a few hundred bytes; one over this is left out unread.
    static constexpr size_t MAX_FILE_BYTES = size_t(64) << 10;
    // Missing or broken definitions and clips are left out with a line on stderr.
    static std::optional<AuCon> Load(std::string_view name);
    static std::optional<AuCon> FromJson(std::string_view name, std::string_view json);

private:
    static constexpr int MAX_REDRAWS = 20;
    void play(PlayTyp typ, pf::Vec3 pos, float vol, float pit, float delay, bool drawStep);
    bool _usePitScale = false;
    std::vector<float> _pitchAry;
    std::vector<int32_t> _scaleSorted;
    std::deque<int32_t> _preIdxAry;
};

struct AuConList {
    std::vector<AuCon> m_AuList;

    // The list asset (default "sounds/SoundList"): {"m_AuList": ["SE_Rin", ...]}. Names whose
    // definition cannot be loaded are left out; a missing list gives an empty one.
    static AuConList Load(std::string_view name = "sounds/SoundList");
};
