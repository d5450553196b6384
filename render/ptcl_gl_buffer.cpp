/*
 * Makes the solver's particle records available for drawing in one of two ways. If the compute
 * buffer is a GL buffer, Sync borrows it as it is. Otherwise it reads the records back, BuildOrder
 * sorts them far to near with the undrawn ones behind, MakeDrawValues and Pack shrink each to a
 * compact record, and uploadVertices fills one vertex buffer for the shapes and one for the glare.
 * The copy is skipped while the frame, drawn count, star flag and particle count stay the same.
 */
#include "render/ptcl_gl_buffer.h"

#include "platform/compute/compute_device.h"
#include "platform/compute/compute_types.h"
#include "platform/compute/gpu_buffer.h"

#include <glm/gtc/packing.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// A prime far above any particle count: multiplying by it is a bijection modulo every count
// that it does not divide, and it scatters neighbouring identities across the whole range.
constexpr uint64_t kScramble = 2654435761ull;

int DepthBucket(float zShift) {
    if (!(zShift > 0.f)) return 0;  // NaN and negatives: farthest
    // A depth of exactly 1 would land one past the last bucket, so it is held in it.
    return std::min(int(zShift * float(PtclGlBuffer::DEPTH_BUCKETS)), PtclGlBuffer::DEPTH_BUCKETS - 1);
}

float Finite(float v, float fallback = 0.f) {
    return std::isfinite(v) ? v : fallback;
}

float SmoothStep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

// Halfway between the matcaps' key light (upper left) and the viewer: a particle facing it
// flashes. About one particle in eleven of a random turn faces it closely enough to glint.
const pf::Vec3 kGlintDir = glm::normalize(pf::Vec3(-0.27f, 0.31f, 0.91f));

// The sRGB decoding curve for the 256 byte values, computed once so that sampling needs no pow per
// texel.
const float* SrgbTable() {
    static const auto table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const float c = float(i) / 255.f;
            t[size_t(i)] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        return t;
    }();
    return table.data();
}

// The matcap at (u, v), bilinear with clamped edges, linear colour: as the colour kernel reads it.
pf::Vec3 SampleMatcap(const pf::TextureView& t, float u, float v) {
    const auto* px = static_cast<const uint8_t*>(t.pixels);
    const float* dec = SrgbTable();
    // Texel centres lie at half positions: at width 4, u = 0.5 gives 1.5, an even mix of texels 1
    // and 2. At u = 0 it gives -0.5, and the clamps below leave texel 0 alone.
    const float fx = std::clamp(u, 0.f, 1.f) * float(t.width) - 0.5f,
                fy = std::clamp(v, 0.f, 1.f) * float(t.height) - 0.5f;
    const int x0 = std::clamp(int(std::floor(fx)), 0, t.width - 1),
              y0 = std::clamp(int(std::floor(fy)), 0, t.height - 1);
    const int x1 = std::min(x0 + 1, t.width - 1), y1 = std::min(y0 + 1, t.height - 1);
    const float tx = std::clamp(fx - float(x0), 0.f, 1.f), ty = std::clamp(fy - float(y0), 0.f, 1.f);
    auto texel = [&](int x, int y) {
        const uint8_t* p = px + (size_t(y) * size_t(t.width) + size_t(x)) * 4;
        return t.srgb ? pf::Vec3(dec[p[0]], dec[p[1]], dec[p[2]]) : pf::Vec3(p[0], p[1], p[2]) / 255.f;
    };
    const pf::Vec3 a = glm::mix(texel(x0, y0), texel(x1, y0), tx),
                   b = glm::mix(texel(x0, y1), texel(x1, y1), tx);
    return glm::mix(a, b, ty);
}

// SampleMatcap relies on this check: it reads 4 bytes per texel and clamps to width - 1 and height
// - 1, which need a picture that isn't empty.
bool Usable(const pf::TextureView* t) {
    return t && t->pixels && t->width > 0 && t->height > 0 && t->format == pf::TexelFormat::RGBA8;
}
}  // namespace

int PtclGlBuffer::SlotOf(uint32_t ptclIdx, int count) {
    if (count <= 0) return -1;
    // The 64-bit product can't overflow. With 1000 particles, identities 0, 1 and 2 get slots 0,
    // 761 and 522. The slot depends on the identity and the count alone, so a reduced drawn count
    // keeps the same particles from frame to frame, however the solver reorders its records.
    return int((uint64_t(ptclIdx) * kScramble) % uint64_t(count));
}

// A counting sort on (not drawn, depth bucket): two passes over the records, stable.
void PtclGlBuffer::BuildOrder(const std::vector<PtclDataStruct>& recs, int drawn, std::vector<int32_t>& order,
                              std::vector<uint32_t>& scratch) {
    const int n = int(recs.size());
    constexpr int kKeys = 2 * DEPTH_BUCKETS;
    // One entry longer than the keys, with counts stored one place up, so that the running sum
    // leaves each key's first position at its own index. Counts of 2, 0 and 3 are stored as 0, 2,
    // 0, 3 and sum to 0, 2, 2, 5: the keys start at 0, 2 and 2.
    scratch.assign(kKeys + 1, 0u);
    auto key = [&](const PtclDataStruct& r) {
        // A record whose identity is out of range is left out of the order, which then ends in -1
        // entries.
        if (r.ptclIdx >= uint32_t(n)) return -1;
        const int tail = SlotOf(r.ptclIdx, n) < drawn ? 0 : 1;
        return tail * DEPTH_BUCKETS + DepthBucket(r.zShift);
    };
    for (const PtclDataStruct& r : recs)
        if (int k = key(r); k >= 0) ++scratch[size_t(k) + 1];
    for (int k = 0; k < kKeys; ++k) scratch[size_t(k) + 1] += scratch[size_t(k)];
    order.assign(size_t(n), -1);
    for (int i = 0; i < n; ++i)
        if (int k = key(recs[size_t(i)]); k >= 0) order[scratch[size_t(k)]++] = i;
}

PtclDrawValues PtclGlBuffer::MakeDrawValues(const PtclDataStruct& r, const PtclLook& look) {
    PtclDrawValues d{};
    const float size = Finite(r.size);
    // A missing, negative or NaN size returns zeros; uploadVertices drops records with radius 0.
    if (!(size > 0.f)) return d;
    // Near particles (depth 1) grow by the spread, far ones shrink by it, and dim by half as much.
    const float depth = std::clamp(Finite(r.zShift), 0.f, 1.f);
    const float spread = std::clamp(Finite(look.zShift), 0.f, 1.f);
    // With a spread of 0.4, depths 0, 0.5 and 1 scale the radius by 0.6, 1 and 1.4 and give a dim
    // of 0.8, 1 and 1.2. A spread of 0 leaves both at 1.
    const float near = (1.f - spread) + spread * 2.f * depth;
    d.pos[0] = Finite(r.pos.x);
    d.pos[1] = Finite(r.pos.y);
    d.radius = size * near;
    d.dim = 1.f + (near - 1.f) * 0.5f;
    d.vel[0] = Finite(r.velocity.x);
    d.vel[1] = Finite(r.velocity.y);
    for (int c = 0; c < 4; ++c) d.col[c] = Finite(r.finalCol[c]);

    pf::Vec4 q = r.quaternion;
    const float len2 = glm::dot(q, q);
    d.spin[0] = 1.f;
    pf::Vec3 facing(0.f, 0.f, 1.f);
    // A zero or broken quaternion can't be normalised; it counts as no turn, with spin (1, 0) and
    // the particle facing the viewer.
    if (std::isfinite(len2) && len2 > 1e-12f) {
        q /= std::sqrt(len2);
        // The particle's own x axis after the turn, seen on the screen. When it points almost
        // straight along the view it has no usable direction there, and the spin stays (1, 0).
        const float sx = 1.f - 2.f * (q.y * q.y + q.z * q.z), sy = 2.f * (q.x * q.y + q.w * q.z);
        const float sl = std::sqrt(sx * sx + sy * sy);
        if (sl > 1e-6f) {
            d.spin[0] = sx / sl;
            d.spin[1] = sy / sl;
        }
        // The turned z axis, which is the third column of the rotation matrix.
        facing = {2.f * (q.x * q.z + q.w * q.y), 2.f * (q.y * q.z - q.w * q.x),
                  1.f - 2.f * (q.x * q.x + q.y * q.y)};
    }
    d.facing[0] = facing.x;
    d.facing[1] = facing.y;
    // No glint up to a cosine of 0.82 with the glint direction, full glint from 0.97, and a smooth
    // rise between.
    d.glint = SmoothStep(0.82f, 0.97f, glm::dot(facing, kGlintDir));
    const int mat = std::clamp(r.matIdx, 0, CommonData::MAX_MAT_CNT - 1);
    d.mat = float(mat);
    if (Usable(look.matcap) && look.tint && look.texShift) {
        const pf::Vec4 sh = look.texShift[mat];
        // A scale of 0 or a broken one counts as 1, where facing -1..1 covers the whole picture
        // and facing 0 samples its centre, before the shift.
        const float half = 0.5f * (sh.z != 0.f && std::isfinite(sh.z) ? sh.z : 1.f);
        const pf::Vec3 spot = SampleMatcap(*look.matcap, facing.x * half + 0.5f + Finite(sh.x),
                                           facing.y * half + 0.5f + Finite(sh.y));
        // Takes the tinted matcap colour at the facing point back out of the final colour, leaving
        // the rest of the light. It stops at 0, and alpha stays as it is.
        for (int c = 0; c < 3; ++c) d.col[c] = std::max(d.col[c] - Finite(look.tint[mat][c]) * spot[c], 0.f);
    }
    return d;
}

PtclDrawRecord PtclGlBuffer::Pack(const PtclDrawValues& v) {
    auto unorm8 = [](float x) { return uint32_t(std::lround(std::clamp(x, 0.f, 1.f) * 255.f)); };
    // The mask keeps a negative value inside its byte: -1 becomes -127, stored as 0x81, and
    // without the mask its sign bits would spill over the neighbouring fields.
    auto snorm8 = [](float x) { return uint32_t(std::lround(std::clamp(x, -1.f, 1.f) * 127.f)) & 0xFFu; };
    // Colours above what a half holds would turn into infinities.
    auto half = [](float x) { return std::clamp(x, -65000.f, 65000.f); };
    PtclDrawRecord d{};
    d.pos[0] = v.pos[0];
    d.pos[1] = v.pos[1];
    d.radius = v.radius;
    // From the low byte up: dim, glint, facing x, facing y. dim lies between 0.5 and 1.5, so
    // taking off 0.5 fits it to 0..1, and a reader has to add it back.
    d.look =
        unorm8(v.dim - 0.5f) | unorm8(v.glint) << 8 | snorm8(v.facing[0]) << 16 | snorm8(v.facing[1]) << 24;
    d.spin = glm::packSnorm2x16(glm::vec2(v.spin[0], v.spin[1]));
    d.vel = glm::packHalf2x16(glm::vec2(half(v.vel[0]), half(v.vel[1])));
    d.colRG = glm::packHalf2x16(glm::vec2(half(v.col[0]), half(v.col[1])));
    // Blue is a half float in the low 16 bits, alpha takes the next byte and the material index
    // the top one.
    d.colBAMat = (glm::packHalf2x16(glm::vec2(half(v.col[2]), 0.f)) & 0xFFFFu) | unorm8(v.col[3]) << 16 |
                 (uint32_t(std::clamp(v.mat, 0.f, 255.f)) & 0xFFu) << 24;
    return d;
}

bool PtclGlBuffer::syncDirect(const pf::GpuBuffer* src) {
    const uint32_t name = pf::ComputeDevice::backend().GlBufferName(src->handle());
    // A name of 0 means there is no GL buffer to borrow, and Sync falls back to the copy.
    if (name == 0) return false;
    for (const auto& v : _views) {
        // The count is compared too, as a name alone doesn't show that the buffer still has the
        // size the view was made for.
        if (v->glName() == name && v->count() == src->count()) {
            _view = v;
            return true;
        }
    }
    if (_views.size() >= 4) _views.erase(_views.begin());  // buffers the solver made before
    _view = pf::StorageBuffer::Borrow(name, src->count(), src->stride());
    if (!_view) return false;
    _views.push_back(_view);
    return true;
}

bool PtclGlBuffer::Sync(const pf::GpuBuffer* src, int drawn, const PtclLook& look, int64_t frame) {
    // The bytes are read straight into PtclDataStruct, so any other stride would misplace the
    // fields.
    if (!src || !src->IsValid() || src->stride() != int(sizeof(PtclDataStruct))) return false;
    _direct = syncDirect(src);
    if (_direct) return true;
    const int n = src->count();
    // The matcap, tint and shift aren't compared, so on the copy path a change to them shows from
    // the next frame on.
    if (frame == _frame && drawn == _drawn && look.star == _star && n == _copied) return true;
    if (!makeVertexBuffers()) return false;
    _raw.resize(size_t(n));
    // The remembered frame and counts change only after a full upload, so a failed read is tried
    // again on the next call.
    if (!src->ReadBytes(0, _raw.data(), _raw.size() * sizeof(PtclDataStruct))) return false;
    BuildOrder(_raw, drawn, _order, _scratch);
    // Records are read in the solver's order, one pass through memory, and each is written to
    // its slot: reading them in slot order would wait on memory at almost every record.
    _slotOf.assign(size_t(n), -1);
    for (int s = 0; s < n; ++s)
        if (_order[size_t(s)] >= 0) _slotOf[size_t(_order[size_t(s)])] = s;
    // Slots that no record fills keep radius 0 and are skipped at upload.
    _draw.assign(size_t(n), Pack(PtclDrawValues{}));
    _glints.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const int s = _slotOf[size_t(i)];
        if (s < 0) continue;
        const PtclDrawValues v = MakeDrawValues(_raw[size_t(i)], look);
        _draw[size_t(s)] = Pack(v);
        _glints[size_t(s)] = v.radius > 0.f && v.glint > GLINT_MIN;
    }
    uploadVertices(drawn, look.star);
    ++_uploads;
    _frame = frame;
    _drawn = drawn;
    _star = look.star;
    _copied = n;
    return true;
}

bool PtclGlBuffer::makeVertexBuffers() {
    // The record as two uvec4: pos and radius (float bits) and look; spin, vel, colRG, colBAMat.
    static constexpr pf::VertexAttribute kLayout[] = {{0, 4, pf::VertexAttribType::UInt32, 0},
                                                      {1, 4, pf::VertexAttribType::UInt32, 16}};
    if (!_shapes) _shapes = pf::VertexBuffer::Create(int(sizeof(PtclDrawRecord)), kLayout);
    if (!_glare) _glare = pf::VertexBuffer::Create(int(sizeof(PtclDrawRecord)), kLayout);
    // Both are needed; one that failed is tried again on the next copy, while the other is kept.
    return _shapes && _glare;
}

void PtclGlBuffer::uploadVertices(int drawn, bool star) {
    // Every particle is repeated once per corner of its shape. The number depends on star, which
    // is why a changed star flag forces a new upload.
    const size_t corners = size_t(CornersOf(star));
    _vertexRecs.clear();
    for (int s = 0; s < drawn && s < int(_draw.size()); ++s) {
        const PtclDrawRecord& r = _draw[size_t(s)];
        if (r.radius > 0.f) _vertexRecs.insert(_vertexRecs.end(), corners, r);
    }
    _shapes->SetData(_vertexRecs.data(), int(_vertexRecs.size()));
    _vertexRecs.clear();
    // The glare buffer takes only flagged particles, in the same far-to-near order as the shapes.
    for (int s = 0; s < drawn && s < int(_glints.size()); ++s)
        if (_glints[size_t(s)])
            _vertexRecs.insert(_vertexRecs.end(), size_t(GLARE_CORNERS), _draw[size_t(s)]);
    _glare->SetData(_vertexRecs.data(), int(_vertexRecs.size()));
}

void PtclGlBuffer::Release() {
    _shapes.reset();
    _glare.reset();
    _views.clear();
    _view.reset();
    _direct = false;
    _raw = {};
    _draw = {};
    _vertexRecs = {};
    _order = {};
    _slotOf = {};
    _glints = {};
    _scratch = {};
    // With -1 here and in the counts, the next copy can't match the remembered state and is made
    // in full.
    _frame = -1;
    _drawn = -1;
    _star = false;
    _copied = -1;
}
