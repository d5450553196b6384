#pragma once
// Small companions of Useful: the rectangle-overlap test that culls scrolled items, random picks
// from arrays, path trimming, and serialisable wrappers of a list and of a dictionary.
// Stateless; main thread only (the random picks use the app's seeded random source).
#include <algorithm>
#include <cstddef>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/random.h"
#include "platform/storage/json.h"

namespace pf {
class RectTransform;
}

struct Extensions {
    // Whether rt's rectangle overlaps otherRt's rectangle expressed in rt's local space. Touching
    // edges do not overlap; negative sizes (mirrored objects) are normalised first.
    static bool isRectOverlaps(const pf::RectTransform* rt, const pf::RectTransform* otherRt);
};

struct ArrayExtensions {
    // A uniform index 0 .. size-1; 0 for an empty array (callers check the size first).
    template <class A>
    static int GetRandomIndex(const A& array) {
        const int n = static_cast<int>(std::size(array));
        return n > 0 ? pf::Random::Range(0, n) : 0;
    }
    template <class A>
    static const auto& GetRandomElement(const A& array) {
        return array[static_cast<size_t>(GetRandomIndex(array))];
    }
};

struct StringExtensions {
    // The text up to and including its last "/"; "" without one.
    static std::string WithoutLastFolder(std::string_view str);
    static std::string WithoutFileName(std::string_view str) { return WithoutLastFolder(str); }
};

// Serialisable wrappers, written and read through Useful's JSON functions. Reading never throws:
// a member of the wrong shape leaves the wrapper empty.
template <class... T>
struct Serialization;

// The list wrapper: `target` is the list.
template <class T>
struct Serialization<T> {
    std::vector<T> target;
    const std::vector<T>& ToList() const { return target; }

    void WriteJson(pf::OrderedJson& out) const { out["target"] = target; }
    bool ReadJson(const pf::Json& obj) { return ReadList(obj, "target", target); }

    template <class V>
    static bool ReadList(const pf::Json& obj, const char* key, std::vector<V>& dst) {
        const auto it = obj.find(key);
        if (it == obj.end() || !it->is_array()) return false;
        try {
            dst = it->template get<std::vector<V>>();
            return true;
        } catch (const std::exception&) {
            dst.clear();
            return false;
        }
    }
};

// The dictionary wrapper: keys and values are filled from `target` before writing; after reading,
// the dictionary is built again from the first min(|keys|, |values|) pairs in order (a repeated
// key keeps its first value).
template <class TKey, class TValue>
struct Serialization<TKey, TValue> {
    std::vector<TKey> keys;
    std::vector<TValue> values;
    std::map<TKey, TValue> target;

    void OnBeforeSerialize() {
        keys.clear();
        values.clear();
        for (const auto& [k, v] : target) {
            keys.push_back(k);
            values.push_back(v);
        }
    }
    void OnAfterDeserialize() {
        target.clear();
        const size_t n = std::min(keys.size(), values.size());
        for (size_t i = 0; i < n; ++i) target.emplace(keys[i], values[i]);
    }
    void WriteJson(pf::OrderedJson& out) const {
        out["keys"] = keys;
        out["values"] = values;
    }
    bool ReadJson(const pf::Json& obj) {
        Serialization<TKey>::ReadList(obj, "keys", keys);
        Serialization<TValue>::ReadList(obj, "values", values);
        return true;
    }
    const std::map<TKey, TValue>& ToDictionary() const { return target; }
};
