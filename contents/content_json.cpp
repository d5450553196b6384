/*
 * Builds ContSetting records from authored JSON text and groups them into packs. A list text is
 * parsed first, then each content it names is fetched through the caller's loader from the list's
 * own folder, read over the record's default values and clamped as a whole. A colour, vector or
 * enum of the wrong form leaves its field as it was, while a content that cannot be read is
 * reported on stderr and left out, so the others still load. The ContentPackList adopts the
 * records, and the packs hold what Adopt returns. An unreadable list gives an empty
 * ContentPackList, not null.
 */
#include "contents/content_json.h"

#include "platform/storage/json.h"
#include "platform/storage/resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using nlohmann::json;

// Writes out only on success. False means either a missing key or an unusable value, so a caller
// that must tell these apart looks the key up itself, as readColor does.
bool readNum(const json& o, const char* key, float& out) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return false;
    const double v = it->get<double>();
    if (!std::isfinite(v)) return false;
    out = float(v);
    return true;
}

// Takes an array of three or four numbers, or an object with r, g, b and a. The channels are
// gathered in a local colour and stored only once all are good, so [1, 0.5, "x"] changes nothing,
// not even red.
void readColor(const json& o, const char* key, pf::Rgba& out) {
    const auto it = o.find(key);
    if (it == o.end()) return;
    // Channels not given come from this opaque black, not from the old value of out: [1, 0, 0]
    // gets alpha 1, and {"g": 0.5} becomes (0, 0.5, 0, 1).
    pf::Rgba c{0.f, 0.f, 0.f, 1.f};
    if (it->is_array() && (it->size() == 3 || it->size() == 4)) {
        for (size_t i = 0; i < it->size(); ++i) {
            const json& v = (*it)[i];
            if (!v.is_number() || !std::isfinite(v.get<double>())) return;
            c[int(i)] = float(v.get<double>());
        }
        out = c;
    } else if (it->is_object()) {
        const char* names[] = {"r", "g", "b", "a"};
        for (int i = 0; i < 4; ++i) {
            float v = c[i];
            const auto m = it->find(names[i]);
            if (m != it->end() && !readNum(*it, names[i], v)) return;  // present but not a number
            c[i] = v;
        }
        out = c;
    }
}

// All or nothing like readColor, but the array must have exactly three finite numbers.
void readVec3(const json& o, const char* key, pf::Vec3& out) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_array() || it->size() != 3) return;
    pf::Vec3 v;
    for (int i = 0; i < 3; ++i) {
        const json& e = (*it)[size_t(i)];
        if (!e.is_number() || !std::isfinite(e.get<double>())) return;
        v[i] = float(e.get<double>());
    }
    out = v;
}

// Accepts an enumerator's name or its number. The position in names is cast to E, so the names
// must stand in the order of the enumerators, starting at value 0: "Mix" in {"Div", "Mix", "Gra"}
// is at position 1, which is GenType::Mix. A new enumerator needs its name at the matching place.
template <class E>
void readEnum(const json& o, const char* key, E& out, std::initializer_list<const char*> names) {
    int32_t v = 0;
    const auto it = o.find(key);
    if (it == o.end()) return;
    // Names are compared exactly, including case. An unknown one keeps out and ends here, without
    // being tried as a number.
    if (it->is_string()) {
        int i = 0;
        for (const char* n : names) {
            if (it->get<std::string>() == n) {
                out = static_cast<E>(i);
                return;
            }
            ++i;
        }
        return;
    }
    // The range check comes before the cast, so out never gets a value without a name: with three
    // names, 0 to 2 pass and 3 or -1 are ignored.
    if (pf::ReadField(o, key, v) && v >= 0 && v < int32_t(names.size())) out = static_cast<E>(v);
}

// An entry that is not an object still yields a default material rather than being dropped, so the
// materials after it keep their index.
ContSetting::PtclMat matFromJson(const json& j) {
    ContSetting::PtclMat m;
    if (!j.is_object()) return m;
    readVec3(j, "m_TexShiftAndScale", m.m_TexShiftAndScale);
    pf::ReadField(j, "m_ReflectionPw", m.m_ReflectionPw);
    readColor(j, "m_ReflectionAdd", m.m_ReflectionAdd);
    readColor(j, "m_ReflectionTint", m.m_ReflectionTint);
    pf::ReadField(j, "m_SizeMin", m.m_SizeMin);
    pf::ReadField(j, "m_SizeMax", m.m_SizeMax);
    pf::ReadField(j, "m_SizePow", m.m_SizePow);
    pf::ReadField(j, "m_SizeGlareCoef", m.m_SizeGlareCoef);
    readColor(j, "m_DensityColor", m.m_DensityColor);
    pf::ReadField(j, "m_DensityColorPw", m.m_DensityColorPw);
    pf::ReadField(j, "m_GenRate", m.m_GenRate);
    return m;
}

// Authored numbers are held to what can be drawn in a frame's time: far wider than any look needs,
// but a size of 1e38 or a colour of 1e30 cannot freeze or blind the renderer.
constexpr float kMaxColour = 64.f;     // linear HDR channel (bloom wants values above 1)
constexpr float kMaxSize = 2.f;        // particle size in world units (the shipped looks use ≤ 0.3)
constexpr float kMaxExponent = 256.f;  // reflection, size and density powers
constexpr int32_t kMaxMatRate = 1000;  // relative share of a material

// Alpha has its own, narrower range because it is a share, while the colour channels may go above
// 1.
void clampColour(pf::Rgba& c) {
    for (int i = 0; i < 3; ++i) c[i] = std::clamp(c[i], 0.f, kMaxColour);
    c[3] = std::clamp(c[3], 0.f, 1.f);
}

void clampMat(ContSetting::PtclMat& m) {
    for (int i = 0; i < 3; ++i) m.m_TexShiftAndScale[i] = std::clamp(m.m_TexShiftAndScale[i], -100.f, 100.f);
    m.m_ReflectionPw = std::clamp(m.m_ReflectionPw, 0.f, kMaxExponent);
    clampColour(m.m_ReflectionAdd);
    clampColour(m.m_ReflectionTint);
    m.m_SizeMin = std::clamp(m.m_SizeMin, 0.f, kMaxSize);
    m.m_SizeMax = std::clamp(m.m_SizeMax, 0.f, kMaxSize);
    m.m_SizePow = std::clamp(m.m_SizePow, 0.f, kMaxExponent);
    m.m_SizeGlareCoef = std::clamp(m.m_SizeGlareCoef, 0.f, 16.f);
    clampColour(m.m_DensityColor);
    m.m_DensityColorPw = std::clamp(m.m_DensityColorPw, 0.f, kMaxExponent);
    m.m_GenRate = std::clamp(m.m_GenRate, int32_t(0), kMaxMatRate);
}

// The one place where the limits of a whole record are applied. A new numeric field needs its line
// here as well as its read, since the reads set no upper or lower bound.
void clampRecord(ContSetting& cs) {
    clampColour(cs.m_BGColor);
    // Held to the array size, not to the length of m_MatList: 12 with two materials becomes 7
    // here, and MatCnt() then takes the smaller number, 2. The casts are there because std::clamp
    // wants one type for all its arguments.
    cs.m_UseMatCnt = std::clamp(cs.m_UseMatCnt, int32_t(0), int32_t(CONT_MAX_MAT_CNT));
    for (ContSetting::PtclMat& m : cs.m_MatList) clampMat(m);
    cs.m_SizeMinCoef = std::clamp(cs.m_SizeMinCoef, 0.f, 16.f);
    cs.m_SizeMaxCoef = std::clamp(cs.m_SizeMaxCoef, 0.f, 16.f);
    cs.m_Density = std::clamp(cs.m_Density, 0.f, 16.f);
    cs.m_GenRate = std::clamp(cs.m_GenRate, 0.f, 16.f);
    cs.m_RotSpeed = std::clamp(cs.m_RotSpeed, -100.f, 100.f);
    cs.m_ZShift = std::clamp(cs.m_ZShift, -16.f, 16.f);
    cs.m_MotionBlur = std::clamp(cs.m_MotionBlur, 0.f, 16.f);
    cs.m_GlarePw = std::clamp(cs.m_GlarePw, 0.f, 16.f);
    cs.m_GlareSz = std::clamp(cs.m_GlareSz, 0.f, 64.f);
    cs.m_NormalBlur = std::clamp(cs.m_NormalBlur, 0.f, 16.f);
    cs.m_BloomThreshold = std::clamp(cs.m_BloomThreshold, 0.f, kMaxColour);
    cs.m_BloomIntensity = std::clamp(cs.m_BloomIntensity, 0.f, 100.f);
    cs.m_BloomScatter = std::clamp(cs.m_BloomScatter, 0.f, 1.f);
    cs.m_Vignette = std::clamp(cs.m_Vignette, 0.f, 1.f);
    clampColour(cs.m_VignetteColor);
    cs.m_Exposure = std::clamp(cs.m_Exposure, -16.f, 16.f);
    cs.m_Contrast = std::clamp(cs.m_Contrast, -100.f, 100.f);
    cs.m_HueShift = std::clamp(cs.m_HueShift, -180.f, 180.f);
    cs.m_Saturation = std::clamp(cs.m_Saturation, -100.f, 100.f);
    cs.m_WakePw = std::clamp(cs.m_WakePw, 0.f, kMaxColour);
    clampColour(cs.m_WakeColor);
    cs.m_WakeTime = std::clamp(cs.m_WakeTime, 0.f, 60.f);
    cs.m_WakeSz = std::clamp(cs.m_WakeSz, 0.f, 16.f);
    cs.m_SurfaceSz = std::clamp(cs.m_SurfaceSz, 0.f, 16.f);
    cs.m_GrainPerBead = std::clamp(cs.m_GrainPerBead, 0.f, 8.f);
    cs.m_SurfaceAlpha = std::clamp(cs.m_SurfaceAlpha, 0.f, 1.f);
    clampColour(cs.m_SurfaceColor);
}

// A broken file falls back quietly in the app, but whoever edits contents needs to know which.
void reportBroken(std::string_view name, const char* reason) {
    // The name is a string_view and need not end in a null character, so its length is passed with
    // it.
    std::fprintf(stderr, "slosh: content file %.*s: %s; left out\n", int(name.size()), name.data(), reason);
}

}  // namespace

// Reads onto the values cs already holds, so a caller may preset it. A value that is not an object
// leaves cs wholly untouched, without clamping.
void ContSettingFromJson(const json& j, ContSetting& cs) {
    if (!j.is_object()) return;
    std::string guid;
    if (pf::ReadField(j, "_guid", guid)) cs.SetID(guid);
    pf::ReadField(j, "m_PtclTex", cs.m_PtclTex);
    pf::ReadField(j, "m_ThumbImg", cs.m_ThumbImg);
    readColor(j, "m_BGColor", cs.m_BGColor);
    pf::ReadField(j, "m_UseMatCnt", cs.m_UseMatCnt);
    const auto mats = j.find("m_MatList");
    // Without a material array the present materials stay. An array replaces them instead of
    // adding to them, so an empty one leaves no materials.
    if (mats != j.end() && mats->is_array()) {
        cs.m_MatList.clear();
        for (const json& m : *mats) {
            if (int(cs.m_MatList.size()) == CONT_MAX_MAT_CNT) break;  // the arrays hold seven
            cs.m_MatList.push_back(matFromJson(m));
        }
    }
    pf::ReadField(j, "m_SizeMinCoef", cs.m_SizeMinCoef);
    pf::ReadField(j, "m_SizeMaxCoef", cs.m_SizeMaxCoef);
    pf::ReadField(j, "m_Density", cs.m_Density);
    pf::ReadField(j, "m_BlendAdd", cs.m_BlendAdd);
    readEnum(j, "m_GenType", cs.m_GenType, {"Div", "Mix", "Gra"});
    pf::ReadField(j, "m_GenRate", cs.m_GenRate);
    readEnum(j, "m_PtclShape", cs.m_PtclShape, {"Pentagon", "Star"});
    pf::ReadField(j, "m_RotSpeed", cs.m_RotSpeed);
    pf::ReadField(j, "m_ZShift", cs.m_ZShift);
    pf::ReadField(j, "m_MotionBlur", cs.m_MotionBlur);
    pf::ReadField(j, "m_UseGlare", cs.m_UseGlare);
    pf::ReadField(j, "m_GlarePw", cs.m_GlarePw);
    pf::ReadField(j, "m_GlareSz", cs.m_GlareSz);
    pf::ReadField(j, "m_NormalBlur", cs.m_NormalBlur);
    pf::ReadField(j, "m_BloomThreshold", cs.m_BloomThreshold);
    pf::ReadField(j, "m_BloomIntensity", cs.m_BloomIntensity);
    pf::ReadField(j, "m_BloomScatter", cs.m_BloomScatter);
    pf::ReadField(j, "m_Vignette", cs.m_Vignette);
    readColor(j, "m_VignetteColor", cs.m_VignetteColor);
    pf::ReadField(j, "m_Exposure", cs.m_Exposure);
    pf::ReadField(j, "m_Contrast", cs.m_Contrast);
    pf::ReadField(j, "m_HueShift", cs.m_HueShift);
    pf::ReadField(j, "m_Saturation", cs.m_Saturation);
    pf::ReadField(j, "m_WakePw", cs.m_WakePw);
    readColor(j, "m_WakeColor", cs.m_WakeColor);
    pf::ReadField(j, "m_WakeTime", cs.m_WakeTime);
    pf::ReadField(j, "m_WakeSz", cs.m_WakeSz);
    readEnum(j, "m_DrawMode", cs.m_DrawMode, {"Beads", "Surface", "Both"});
    pf::ReadField(j, "m_SurfaceSz", cs.m_SurfaceSz);
    pf::ReadField(j, "m_GrainPerBead", cs.m_GrainPerBead);
    pf::ReadField(j, "m_SurfaceAlpha", cs.m_SurfaceAlpha);
    readColor(j, "m_SurfaceColor", cs.m_SurfaceColor);
    // Must come after all the reads, which may have stored values outside the limits.
    clampRecord(cs);
}

// Gives nullopt only when the text as a whole does not parse to an object; a bad field inside it
// does not reject the record. The ID stays empty if the text has no _guid, and LoadContentPackList
// then fills it in.
std::optional<ContSetting> ContSettingFromText(std::string_view text) {
    const auto j = pf::ParseJsonObject(text);
    if (!j) return std::nullopt;
    ContSetting cs;
    ContSettingFromJson(*j, cs);
    return cs;
}

// The result is never null, so a failed load shows as an empty PackList. Packs keep the order of
// the list text, and contents their order within a pack.
std::unique_ptr<ContentPackList> LoadContentPackList(std::string_view listName,
                                                     const ContentTextLoader& loadText) {
    auto list = std::make_unique<ContentPackList>();
    const auto text = loadText(listName);
    // Checked before parsing, because LoadBuiltinContentPackList reports an oversized file by
    // returning an overlong text of blanks, which would otherwise be reported as not being a JSON
    // object.
    if (text && text->size() > CONTENT_MAX_FILE_BYTES) {
        reportBroken(listName, "over 256 KiB or not a regular file");
        return list;
    }
    const auto doc = text ? pf::ParseJsonObject(*text) : std::nullopt;
    if (!doc) {
        reportBroken(listName, text ? "not a JSON object" : "missing");
        return list;
    }
    const auto packs = doc->find("PackList");
    if (packs == doc->end() || !packs->is_array()) {
        reportBroken(listName, "no \"PackList\" array");
        return list;
    }

    // Everything up to and including the last slash: "contents/ContentPackList" gives "contents/",
    // so the entry "Water" is loaded as "contents/Water". A list name without a slash gives an
    // empty folder.
    const std::string folder = [&] {
        const size_t slash = listName.rfind('/');
        return slash == std::string_view::npos ? std::string() : std::string(listName.substr(0, slash + 1));
    }();
    // Both counters run across all packs, so the limit on contents is for the whole list, not per
    // pack.
    int contents = 0, leftOut = 0;
    for (const json& p : *packs) {
        if (!p.is_object()) continue;
        // Goes on instead of stopping, so that the final message has the full count. A pack left
        // out adds one, whatever number of contents it names.
        if (list->PackList.size() == CONTENT_MAX_PACKS) {
            ++leftOut;
            continue;
        }
        PackClass pack;
        pf::ReadField(p, "PackID", pack.PackID);
        pf::ReadField(p, "Memo", pack.Memo);
        const auto entries = p.find("ContentList");
        if (entries != p.end() && entries->is_array()) {
            for (const json& e : *entries) {
                std::string name;
                // An entry is either the bare name or an object with the name under "Content". One
                // that yields no name is passed over without a report.
                if (e.is_string())
                    name = e.get<std::string>();
                else if (e.is_object())
                    pf::ReadField(e, "Content", name);
                if (name.empty()) continue;
                // Tested before loading, so entries past the limit cost no file read.
                if (contents == CONTENT_MAX_CONTENTS) {
                    ++leftOut;
                    continue;
                }
                const auto ctext = loadText(folder + name);
                if (ctext && ctext->size() > CONTENT_MAX_FILE_BYTES) {
                    reportBroken(folder + name, "over 256 KiB or not a regular file");
                    continue;
                }
                auto cs = ctext ? ContSettingFromText(*ctext) : std::nullopt;
                if (!cs) {
                    reportBroken(folder + name, ctext ? "not a JSON object" : "missing");
                    continue;
                }
                // Counted only after a successful parse, so missing or broken files do not use up
                // places under the limit.
                ++contents;
                // The fallback ID is the name as the list gives it, without the folder.
                if (cs->ID().empty()) cs->SetID(name);
                pack.ContentList.push_back({list->Adopt(std::make_unique<ContSetting>(std::move(*cs)))});
            }
        }
        // Added even if none of its contents could be loaded, so a pack's ContentList may be
        // empty.
        list->PackList.push_back(std::move(pack));
    }
    if (leftOut > 0)
        std::fprintf(stderr,
                     "slosh: content list %.*s: %d packs or contents past %zu packs / %d contents left out\n",
                     int(listName.size()), listName.data(), leftOut, CONTENT_MAX_PACKS, CONTENT_MAX_CONTENTS);
    return list;
}

std::unique_ptr<ContentPackList> LoadBuiltinContentPackList() {
    // Read up to one byte over the limit, so an oversized file is told apart from a missing one
    // without reading all of it.
    return LoadContentPackList("contents/ContentPackList", [](std::string_view name) {
        std::optional<std::string> text = pf::Resources::LoadText(name, CONTENT_MAX_FILE_BYTES);
        // No text but a resource that exists means the file was refused, not missing. The blanks,
        // one byte over the limit, carry that through the loader's plain optional result to the
        // size checks in LoadContentPackList.
        if (!text && pf::Resources::Find(name)) text = std::string(CONTENT_MAX_FILE_BYTES + 1, ' ');
        return text;
    });
}

// Needs no file: one pack with one content, made of the default values.
std::unique_ptr<ContentPackList> MakeFallbackContentPackList() {
    auto list = std::make_unique<ContentPackList>();
    auto cs = std::make_unique<ContSetting>();
    cs->SetID("Default");
    // A new record has m_UseMatCnt 1 but an empty list, for which MatCnt() would be 0; this
    // default material makes it 1.
    cs->m_MatList.emplace_back();
    PackClass pack;
    pack.PackID = "Default";
    pack.ContentList.push_back({list->Adopt(std::move(cs))});
    list->PackList.push_back(std::move(pack));
    return list;
}
