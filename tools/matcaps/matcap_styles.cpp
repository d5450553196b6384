#include "tools/matcaps/matcap_styles.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace matcaps {

using glm::vec2;
using glm::vec3;

struct Highlight {
    float intensity;
    float exponent;
};

struct Style {
    const char* name;
    vec3 base;        // diffuse albedo, linear
    float diffuse;    // weight of the diffuse term
    float wrap;       // how far light wraps past the terminator (0..1)
    vec3 shadowTint;  // colour light falls into near the terminator (subsurface look)
    float mirror;     // weight of the studio reflection
    vec3 mirrorTint;
    float fresnel;          // extra reflection at grazing angles
    Highlight sharp, soft;  // key light highlight of the two variants
    float iridescence;      // hue play towards the rim
    float glow;             // inner glow opposite the key light (light through a clear body)
    vec3 glowColor;
    float backRim;  // rim light from behind, lower right
    vec3 backRimColor;
    vec3 floor;       // the floor's reflection straight below (a chrome sphere needs a lit one)
    float secondary;  // the key window seen again through a clear body, small, lower right
    float window;     // extra reflection of the key window alone (glass: bright window, dark room)
};

namespace {

const vec3 kKey = glm::normalize(vec3(-0.55f, 0.62f, 0.58f));
const vec3 kFill = glm::normalize(vec3(0.75f, 0.05f, 0.66f));
constexpr float kSecondaryScale = 1.6f;  // the turned-over windows are this much smaller

// clang-format off
const Style kStyles[] = {
    // name        base                       diff  wrap  shadowTint              mirror mirrorTint            fres  sharp        soft         irid  glow  glowColor             backRim backRimColor          floor                  second  window
    {"glossy",   {0.46f, 0.46f, 0.48f},      1.00f, 0.12f, {0.06f, 0.06f, 0.08f},  0.12f, {1.f, 1.f, 1.f},      0.22f, {2.4f, 420},  {0.55f, 26}, 0.0f, 0.0f, {0, 0, 0},             0.20f, {0.8f, 0.85f, 1.0f}, {0.02f, 0.02f, 0.02f}, 0.0f, 0.0f},
    {"metallic", {0.08f, 0.08f, 0.09f},      0.10f, 0.0f,  {0.0f, 0.0f, 0.0f},     0.95f, {0.92f, 0.93f, 0.96f}, 0.20f, {3.5f, 900},  {1.10f, 60}, 0.0f, 0.0f, {0, 0, 0},             0.45f, {1.0f, 1.0f, 1.0f}, {0.32f, 0.31f, 0.30f}, 0.0f, 0.0f},
    {"glassy",   {0.006f, 0.010f, 0.016f},   0.15f, 0.0f,  {0.0f, 0.0f, 0.0f},     0.07f, {0.85f, 0.95f, 1.0f},  1.00f, {5.0f, 1400}, {1.4f, 90},  0.0f, 1.30f, {0.40f, 0.80f, 1.0f}, 0.60f, {0.6f, 0.85f, 1.0f}, {0.02f, 0.02f, 0.02f}, 0.06f, 0.10f},
    {"pearly",   {0.82f, 0.77f, 0.76f},      0.90f, 0.50f, {0.30f, 0.20f, 0.30f},  0.07f, {1.f, 1.f, 1.f},      0.30f, {1.2f, 180},  {0.40f, 18}, 0.65f, 0.0f, {0, 0, 0},             0.20f, {1.0f, 0.9f, 0.95f}, {0.02f, 0.02f, 0.02f}, 0.0f, 0.0f},
    {"candy",    {0.90f, 0.05f, 0.20f},      1.00f, 0.55f, {0.25f, 0.00f, 0.05f},  0.04f, {1.f, 1.f, 1.f},      0.18f, {3.0f, 560},  {0.80f, 30}, 0.0f, 0.45f, {1.0f, 0.25f, 0.35f}, 0.20f, {1.0f, 0.5f, 0.6f}, {0.02f, 0.02f, 0.02f}, 0.0f, 0.0f},
    {"dark",     {0.012f, 0.012f, 0.016f},   0.60f, 0.0f,  {0.0f, 0.0f, 0.0f},     0.05f, {0.8f, 0.85f, 1.0f},   0.50f, {2.6f, 1000}, {0.70f, 45}, 0.0f, 0.0f, {0, 0, 0},             1.00f, {0.30f, 0.45f, 0.85f}, {0.02f, 0.02f, 0.02f}, 0.0f, 0.0f},
};
// clang-format on

float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

// A soft window of light seen in direction d, centred on c with angular half sizes (radians).
// Its corners are rounded by `round` of the shorter half size: a sharp-cornered box shows on
// a small bead as a square, a rounded one as the window reflection of a glass sphere.
float Softbox(vec3 d, vec3 c, vec2 half, float feather, float round) {
    vec3 up(0, 1, 0);
    vec3 right = glm::normalize(glm::cross(up, c));
    vec3 u = glm::cross(c, right);
    float z = glm::dot(d, c);
    if (z <= 0.f) return 0.f;
    vec2 a(std::atan2(glm::dot(d, right), z), std::atan2(glm::dot(d, u), z));
    float r = round * std::min(half.x, half.y);
    vec2 q = glm::abs(a) - (half - vec2(r));
    float dist = glm::length(glm::max(q, vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
    return Smooth(feather, -feather, dist);
}

float Feather(bool soft) {
    return soft ? 0.22f : 0.05f;
}

// The large key window upper left.
vec3 KeyWindow(vec3 d, bool soft) {
    return vec3(4.0f) * Softbox(d, kKey, {0.42f, 0.30f}, Feather(soft), 0.75f);
}

// The studio the spheres reflect: a bright ceiling, a horizon, then the floor, from the dark
// floor near the horizon to `floor` straight below, and the lights.
vec3 Studio(vec3 d, bool soft, vec3 floor) {
    float h = d.y;
    float horizon = soft ? 0.35f : 0.12f;
    vec3 sky = glm::mix(vec3(0.55f, 0.58f, 0.62f), vec3(0.95f, 0.97f, 1.0f), Smooth(0.f, 1.f, h));
    vec3 ground = glm::mix(vec3(0.10f, 0.09f, 0.08f), floor, Smooth(0.f, -1.f, h));
    // A narrow strip light on the right.
    vec3 strip = vec3(1.6f) * Softbox(d, kFill, {0.08f, 0.55f}, Feather(soft) * 0.8f, 1.0f);
    return glm::mix(ground, sky, Smooth(-horizon, horizon, h)) + KeyWindow(d, soft) + strip;
}

vec3 HueRamp(float h) {
    vec3 p = glm::abs(glm::fract(vec3(h) + vec3(0.f, 2.f / 3.f, 1.f / 3.f)) * 6.f - 3.f);
    return glm::clamp(p - 1.f, 0.f, 1.f);
}

vec3 Shade(const Style& s, bool soft, vec2 p) {
    // Beyond the disc repeat the rim, so bilinear lookups at the edge stay on the sphere.
    float r = glm::length(p);
    if (r > 0.998f) p *= 0.998f / r;
    const vec3 n(p.x, p.y, std::sqrt(std::max(0.f, 1.f - glm::dot(p, p))));
    const vec3 v(0, 0, 1);
    const vec3 refl = glm::reflect(-v, n);
    const float facing = std::max(n.z, 0.f);
    const float fres = std::pow(1.f - facing, 4.f);

    // Diffuse with wrap, falling into the shadow tint before it reaches black.
    float ndl = glm::dot(n, kKey);
    float wrapped = std::max(0.f, (ndl + s.wrap) / (1.f + s.wrap));
    float fill = std::max(0.f, glm::dot(n, kFill)) * 0.25f;
    float sky = 0.06f + 0.05f * n.y;
    vec3 lit = glm::mix(s.shadowTint, s.base, Smooth(0.f, 0.6f, wrapped));
    vec3 col = s.diffuse * (lit * (wrapped + fill) + s.base * sky);

    vec3 env = Studio(refl, soft, s.floor);
    col += s.mirror * s.mirrorTint * env;
    col += s.fresnel * fres * env * 0.5f;
    col += s.window * s.mirrorTint * KeyWindow(refl, soft);
    if (s.secondary > 0.f) {
        // The back of a clear sphere mirrors the key window again, turned over and smaller.
        vec2 q = -p * kSecondaryScale;
        if (glm::dot(q, q) < 1.f) {
            vec3 nb(q.x, q.y, std::sqrt(1.f - glm::dot(q, q)));
            col += s.secondary * s.mirrorTint * KeyWindow(glm::reflect(-v, nb), soft);
        }
    }

    const Highlight hl = soft ? s.soft : s.sharp;
    vec3 hv = glm::normalize(kKey + v);
    col += vec3(hl.intensity * std::pow(std::max(0.f, glm::dot(n, hv)), hl.exponent));
    vec3 hf = glm::normalize(kFill + v);
    col += vec3(0.3f * hl.intensity * std::pow(std::max(0.f, glm::dot(n, hf)), hl.exponent * 1.5f));

    if (s.iridescence > 0.f) {
        float hue = 0.58f + 0.85f * (1.f - facing) + 0.12f * p.y - 0.08f * p.x;
        vec3 tint =
            glm::mix(vec3(1.f), HueRamp(hue) * 0.6f + 0.55f, s.iridescence * std::pow(1.f - facing, 0.8f));
        col *= tint;
    }
    if (s.glow > 0.f) {
        // Light focused through the body lands opposite the key light, near the lower rim.
        vec2 spot = vec2(-kKey.x, -kKey.y) * 0.62f;
        float g = std::exp(-glm::dot(p - spot, p - spot) / (soft ? 0.11f : 0.045f));
        float ring = Smooth(0.55f, 0.95f, r) * Smooth(1.0f, 0.93f, r) *
                     Smooth(-0.2f, 0.8f, glm::dot(p / std::max(r, 1e-4f), vec2(0.55f, -0.83f)));
        col += s.glow * s.glowColor * (g * 0.9f + ring * 0.5f);
    }
    if (s.backRim > 0.f && r > 1e-4f) {
        float side = Smooth(-0.1f, 0.9f, glm::dot(p / r, glm::normalize(vec2(0.6f, -0.8f))));
        float edge = std::pow(1.f - facing, soft ? 1.8f : 3.5f);
        col += s.backRim * s.backRimColor * side * edge;
    }
    return col;
}

float Encode(float c) {
    c = std::max(c, 0.f);
    // Linear up to 0.7, then a shoulder, so mid-tones keep their contrast and highlights roll off.
    if (c > 0.7f) c = 0.7f + 0.3f * (1.f - std::exp(-(c - 0.7f) / 0.3f));
    c = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.f / 2.4f) - 0.055f;
    return std::clamp(c, 0.f, 1.f);
}

}  // namespace

std::vector<Output> AllOutputs() {
    std::vector<Output> out;
    for (const Style& s : kStyles) {
        out.push_back({std::string("matcap_") + s.name, &s, false});
        out.push_back({std::string("matcap_") + s.name + "_soft", &s, true});
    }
    return out;
}

pf::Image Render(const Style& style, bool soft, int size) {
    pf::Image img = pf::Image::Filled(size, size, 0, 0, 0);
    constexpr int kSub = 4;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            vec3 sum(0);
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    // Top row first: image y grows downwards, sphere y upwards.
                    vec2 p((x + (sx + 0.5f) / kSub) / size * 2.f - 1.f,
                           1.f - (y + (sy + 0.5f) / kSub) / size * 2.f);
                    sum += Shade(style, soft, p);
                }
            sum /= float(kSub * kSub);
            uint8_t* px = img.pixel(x, y);
            for (int c = 0; c < 3; ++c) px[c] = uint8_t(std::lround(Encode(sum[c]) * 255.f));
            px[3] = 255;
        }
    }
    return img;
}

}  // namespace matcaps
