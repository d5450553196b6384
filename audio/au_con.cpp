/*
 * Turns JSON sound definitions into AuCon objects and turns each play request into calls on
 * SoundM. Loading goes from AuConList through AuCon::Load to FromJson, which fills only the public
 * fields; Init then derives the scale tables, and until it has run a definition plays without
 * pitch steps. The PlaySE variants meet in play, which picks one clip or takes them all and draws
 * a fresh volume and pitch for each SoundM call. The history of chosen clips is the state that
 * playing changes.
 */
#include "audio/au_con.h"

#include "audio/sound_m.h"
#include "platform/scene/random.h"
#include "platform/storage/resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using nlohmann::json;

// A missing key, a value of another type and a non-finite number all give the fallback. Numbers
// pass through double, so an integer field given as 12.9 becomes 12.
template <class T>
T Field(const json& j, const char* key, T fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if constexpr (std::is_same_v<T, bool>) {
        return it->is_boolean() ? it->get<bool>() : fallback;
    } else {
        if (!it->is_number()) return fallback;
        const double v = it->get<double>();
        return std::isfinite(v) ? T(v) : fallback;
    }
}

// Broken sound files fall back to silence in the app; whoever edits them needs to know which, as
// with content files.
void reportLeftOut(const char* kind, std::string_view name, const char* reason) {
    std::fprintf(stderr, "slosh: sound %s %.*s: %s; left out\n", kind, int(name.size()), name.data(), reason);
}

// Returns null when the resource is missing or cannot be decoded, and reports which of the two it
// was; FromJson then drops the entry.
pf::ClipPtr LoadClip(const std::string& resource, std::string_view def) {
    const auto path = pf::Resources::Find(resource);
    pf::ClipPtr clip = path ? pf::AudioClips::Load(*path) : nullptr;
    if (!clip)
        reportLeftOut("clip", resource + " (in " + std::string(def) + ")",
                      path ? "not a sound the mixer can read" : "missing");
    return clip;
}

}  // namespace

// Entries are semitones, turned into frequency ratios: 12 gives 2, and 7 gives about 1.498.
// _pitchAry keeps repeats, so an entry listed twice is drawn twice as often, while _scaleSorted
// drops them.
void AuCon::Init() {
    _usePitScale = !m_PitchScale.empty();
    _scaleSorted = m_PitchScale;
    std::sort(_scaleSorted.begin(), _scaleSorted.end());
    _scaleSorted.erase(std::unique(_scaleSorted.begin(), _scaleSorted.end()), _scaleSorted.end());
    if (!_usePitScale) return;
    _pitchAry.clear();
    for (int32_t n : m_PitchScale) _pitchAry.push_back(std::pow(2.f, float(n) / 12.f));
}

void AuCon::PlaySE_LV(pf::Vec3 pos, float vol, float pit, float delay) {
    PlaySE(PlayTyp::LV, pos, vol, pit, delay);
}
void AuCon::PlaySE_UI(float vol, float pit, float delay) {
    PlaySE(PlayTyp::UI, pf::Vec3(0.f), vol, pit, delay);
}
void AuCon::PlaySE_BG(pf::Vec3 pos, float vol, float pit, float delay) {
    PlaySE(PlayTyp::BG, pos, vol, pit, delay);
}

void AuCon::PlaySE(PlayTyp typ, pf::Vec3 pos, float vol, float pit, float delay) {
    play(typ, pos, vol, pit, delay, true);
}

void AuCon::PlaySE_LVInScale(pf::Vec3 pos, float vol, float pit, float delay) {
    play(PlayTyp::LV, pos, vol, pit, delay, false);
}

// With m_IsPlayAll every clip sounds at once, each with its own random volume, pitch and scale
// step. Otherwise selectClip picks one, which also records it in the history.
void AuCon::play(PlayTyp typ, pf::Vec3 pos, float vol, float pit, float delay, bool drawStep) {
    if (m_Mute || m_Clips.empty()) return;
    SoundM* sm = SoundM::ST();
    if (!sm) return;
    if (!m_IsPlayAll) {
        const AuClipSet& c = m_Clips[size_t(selectClip())];
        sm->PlaySE(typ, c.m_Clip, m_Priority, pos, calVol(c.m_Vol * vol), calPit(pit, drawStep),
                   m_Delay + delay);
        return;
    }
    for (const AuClipSet& c : m_Clips)
        sm->PlaySE(typ, c.m_Clip, m_Priority, pos, calVol(c.m_Vol * vol), calPit(pit, drawStep),
                   m_Delay + delay);
}

// The history holds about a quarter of the clips, rounded up: 1 for 2 to 4 clips, 2 for 5 to 8.
// That is fewer than n, so a clip outside it always exists, but redraws stop after MAX_REDRAWS and
// a repeat remains possible. With fewer than two clips nothing is drawn or recorded.
int AuCon::selectClip() {
    const int n = int(m_Clips.size());
    if (n < 2) return 0;
    auto recent = [this](int i) {
        for (int32_t p : _preIdxAry)
            if (p == i) return true;
        return false;
    };
    int idx = pf::Random::Range(0, n);
    for (int k = 0; k < MAX_REDRAWS && recent(idx); ++k) idx = pf::Random::Range(0, n);
    _preIdxAry.push_back(idx);
    while (int(_preIdxAry.size()) > (n + 3) / 4) _preIdxAry.pop_front();
    return idx;
}

// m_RandVol is a relative spread: 0.2 scales the volume by 0.8 to 1.2. At zero no random number is
// used up, which matters for the sequence of a seeded run.
float AuCon::calVol(float x) const {
    float v = m_Volume * x;
    if (m_RandVol != 0.f) v *= 1.f + pf::Random::Range(-1.f, 1.f) * m_RandVol;
    return v;
}

float AuCon::calPit(float x, bool drawStep) const {
    float p = m_Pitch * x;
    if (m_RandPit != 0.f) p *= 1.f + pf::Random::Range(-1.f, 1.f) * m_RandPit;
    // Init fills _pitchAry from the same non-empty list that sets _usePitScale, so there is an
    // entry to draw here.
    if (_usePitScale && drawStep) p *= _pitchAry[size_t(pf::Random::Range(0, int(_pitchAry.size())))];
    return p;
}

// Parsing runs with exceptions off: broken text yields a discarded value, which is not an object
// and so gives nullopt. Anything milder, such as a bad field or clip, only loses that part.
std::optional<AuCon> AuCon::FromJson(std::string_view name, std::string_view text) {
    const json j = json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    AuCon c;
    c.name = std::string(name);
    c.m_Mute = Field(j, "m_Mute", c.m_Mute);
    c.m_IsPlayAll = Field(j, "m_IsPlayAll", c.m_IsPlayAll);
    c.m_Priority = std::clamp(Field(j, "m_Priority", c.m_Priority), 0, 256);
    c.m_Volume = Field(j, "m_Volume", c.m_Volume);
    c.m_Pitch = Field(j, "m_Pitch", c.m_Pitch);
    c.m_RandVol = Field(j, "m_RandVol", c.m_RandVol);
    c.m_RandPit = Field(j, "m_RandPit", c.m_RandPit);
    c.m_Delay = Field(j, "m_Delay", c.m_Delay);
    // Fractional entries are dropped, not rounded. The limit of 48 semitones keeps each ratio
    // between 1/16 and 16.
    if (auto it = j.find("m_PitchScale"); it != j.end() && it->is_array())
        for (const json& n : *it)
            if (n.is_number_integer()) c.m_PitchScale.push_back(std::clamp(n.get<int32_t>(), -48, 48));
    if (auto it = j.find("m_Clips"); it != j.end() && it->is_array()) {
        for (const json& e : *it) {
            if (!e.is_object() || !e.contains("m_Clip") || !e["m_Clip"].is_string()) continue;
            pf::ClipPtr clip = LoadClip(e["m_Clip"].get<std::string>(), name);
            if (clip) c.m_Clips.push_back({clip, Field(e, "m_Vol", 1.f)});
        }
    }
    return c;
}

std::optional<AuCon> AuCon::Load(std::string_view name) {
    auto text = pf::Resources::LoadText("sounds/defs/" + std::string(name), MAX_FILE_BYTES);
    if (!text) {
        reportLeftOut("definition", name, "missing, not a regular file or over 64 KiB");
        return std::nullopt;
    }
    auto c = FromJson(name, *text);
    if (!c) reportLeftOut("definition", name, "not a JSON object");
    return c;
}

AuConList AuConList::Load(std::string_view name) {
    AuConList list;
    auto text = pf::Resources::LoadText(name, AuCon::MAX_FILE_BYTES);
    if (!text) {
        reportLeftOut("list", name, "missing, not a regular file or over 64 KiB");
        return list;
    }
    const json j = json::parse(*text, nullptr, false);
    if (!j.is_object() || !j.contains("m_AuList") || !j["m_AuList"].is_array()) {
        reportLeftOut("list", name, "no \"m_AuList\" array");
        return list;
    }
    // Entries that are not strings are skipped silently; a definition that fails to load has
    // already been reported by AuCon::Load. The order of the rest is kept.
    for (const json& e : j["m_AuList"]) {
        if (!e.is_string()) continue;
        if (auto c = AuCon::Load(e.get<std::string>())) list.m_AuList.push_back(std::move(*c));
    }
    return list;
}
