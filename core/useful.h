#pragma once
// Useful: the app's static toolbox.
//
// Index
//   1. Paths and files   DPath, PPath, SaveFileBytes, ReadFileBytes, saveJsonToFile, readJsonFromFile
//   2. JSON records      ToJson, JsonToData, JsonToDataOrNull, JsonToDataOverwrite
//   3. Platform          OSID, SysVerF, NotNetAvailable, AppVersion, the device seam
//   4. Random strings    GenRandomStr, GenRandomHiragana, AlphabetEnc, AlphabetDec
//   5. Engine objects    DestroyObj, GetCanvasGroup, IsMainSceneExist
//
// Nothing here throws: files report failure as false or nullopt, JSON as "", nullopt, false or a
// default record. File writes are atomic (see platform/storage/file_io.h).
//
// A JSON record is a type with
//     void WriteJson(pf::OrderedJson& out) const;   // members in declaration order
//     bool ReadJson(const pf::Json& obj);          // overwrites the members present, tolerantly
// and, optionally, OnBeforeSerialize() / OnAfterDeserialize() hooks, which run before writing and
// after reading just as the record expects.
//
// The platform values are computed once and cached for the run (the network test once per frame).
// Where they come from is a seam (SetDeviceQueries), so that the program can hand in the device
// layer and tests a fake; ResetForTests drops the caches. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/object.h"
#include "platform/storage/json.h"

namespace pf {
class CanvasGroup;
class Component;
class GameObject;
}  // namespace pf

template <class T>
concept JsonRecord = std::default_initializable<T> &&
    requires(T& t, const T& ct, pf::OrderedJson& out, const pf::Json& in) {
    ct.WriteJson(out);
    { t.ReadJson(in) } -> std::convertible_to<bool>;
};

class Useful {
public:
    // ---- 1. Paths and files ----------------------------------------------------------------------
    // The private data folder followed by "/" (created if missing).
    static std::string DPath();
    static std::string PPath(std::string_view fileName);
    static bool SaveFileBytes(const std::string& path, std::span<const uint8_t> bs);
    static std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path);
    // The JSON encrypted with the codec's byte form and the given head length.
    static bool saveJsonToFile(std::string_view json, const std::string& path, int headBytes);
    // The text, or "" when the file is missing or damaged.
    static std::string readJsonFromFile(const std::string& path, int headBytes);

    // ---- 2. JSON records -------------------------------------------------------------------------
    template <JsonRecord T>
    static std::string ToJson(T* src) {
        if (!src) return {};
        if constexpr (requires { src->OnBeforeSerialize(); }) src->OnBeforeSerialize();
        pf::OrderedJson out;
        src->WriteJson(out);
        return pf::DumpJson(out);
    }
    template <JsonRecord T>
    static std::string ToJson(T& src) {
        return ToJson(&src);
    }
    // A fresh default T when the text is empty, invalid or not an object. Never none.
    template <JsonRecord T>
    static T JsonToData(std::string_view json) {
        return JsonToDataOrNull<T>(json).value_or(T{});
    }
    template <JsonRecord T>
    static std::optional<T> JsonToDataOrNull(std::string_view json) {
        T t{};
        if (!JsonToDataOverwrite(json, t)) return std::nullopt;
        return t;
    }
    // Overwrites the members of dst that the text has; false (dst untouched) for an empty, invalid
    // or non-object text.
    template <JsonRecord T>
    static bool JsonToDataOverwrite(std::string_view json, T& dst) {
        const auto obj = pf::ParseJsonObject(json);
        if (!obj) return false;
        dst.ReadJson(*obj);
        if constexpr (requires { dst.OnAfterDeserialize(); }) dst.OnAfterDeserialize();
        return true;
    }

    // ---- 3. Platform -----------------------------------------------------------------------------
    // "aios", "ggla", ...: the second-to-last segment of the app identifier; "other" without one.
    static const std::string& OSID();
    // The first "digits.digits" of the operating-system description; the largest float without.
    static float SysVerF();
    // True when the platform reports no internet reachability at all; asked once per frame.
    static bool NotNetAvailable();
    static std::string AppVersion();

    static std::string OsidFromAppId(std::string_view appId);
    static float SysVerFromDescription(std::string_view os);

    struct DeviceQueries {
        std::function<std::string()> appIdentifier;
        std::function<std::string()> appVersion;
        std::function<std::string()> operatingSystem;
        std::function<bool()> internetUnreachable;
        std::function<int()> frameCount;
    };
    // Replaces the queries that are set in `q` (the others keep their defaults) and drops the caches.
    static void SetDeviceQueries(DeviceQueries q);
    static void ResetForTests();

    // ---- 4. Random strings -----------------------------------------------------------------------
    // Characters drawn uniformly from 0-9 a-z A-Z (through the app's seeded random source).
    static std::string GenRandomStr(int length);
    // Characters drawn uniformly from the 46 basic hiragana (UTF-8).
    static std::string GenRandomHiragana(int length);
    // Base-32 letter packing of the UTF-8 bytes and its inverse.
    static std::string AlphabetEnc(std::string_view str);
    static std::string AlphabetDec(std::string_view str);
    static const char* alphatable();

    // ---- 5. Engine objects ----------------------------------------------------------------------
    // Destroys the object (deferred to the end of the frame) if it still exists and clears the
    // reference. Any engine object: a game object, a component, a canvas group node...
    template <class T>
    static void DestroyObj(T*& obj) {
        if (obj && !obj->isPendingDestroy()) pf::Object::Destroy(obj);
        obj = nullptr;
    }
    template <class T>
    static void DestroyObj(pf::Handle<T>& obj) {
        T* p = obj.Get();
        DestroyObj(p);
        obj = pf::Handle<T>();
    }
    // The object's canvas group, added on first use; null for no object.
    static pf::CanvasGroup* GetCanvasGroup(pf::GameObject* go);
    static pf::CanvasGroup* GetCanvasGroup(pf::Component* c);
    // Whether the scene named "SceneMain" is loaded.
    static bool IsMainSceneExist();
    static constexpr const char* MAIN_SCENE_NAME = "SceneMain";

private:
    static inline int _notNetCheckFrame = -1;  // no frame yet: the first call always asks
    static inline bool _isNotNet = false;
    static inline float s_sysVerF = -1;
    static inline std::optional<std::string> s_osid;
};
