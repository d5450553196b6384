#pragma once
// Shared value types of the platform and the app. Vectors, matrices and quaternions are GLM's;
// Rect is ours (x, y is the minimum corner, y up).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace pf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Vec2Int = glm::ivec2;
using Rgba = glm::vec4;  // r, g, b, a in 0..1
using Quat = glm::quat;  // stored x, y, z, w; constructed as Quat(w, x, y, z)
using Mat4 = glm::mat4;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    static Rect MinMax(Vec2 mn, Vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
    bool operator==(const Rect&) const = default;
};

inline Rgba RgbaOf(float r, float g, float b, float a = 1.f) { return {r, g, b, a}; }

}  // namespace pf
