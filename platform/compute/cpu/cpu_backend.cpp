/*
 * Runs compute kernels on the CPU over memory it owns. Buffers and textures sit in slot tables
 * addressed by index plus generation, and a dispatch turns its handles into raw pointers before
 * the worker pool runs its groups. Dispatches of programs with a batch function are queued, and
 * flush() works through them later. Operations that could disturb queued work or need its results,
 * such as buffer reads, writes and releases, therefore flush first. A readback copies the buffer
 * when requested and is handed over by the next pump.
 */
#include "platform/compute/cpu/cpu_backend.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace pf {

namespace {

constexpr size_t kAlign = 64;

// When false, dispatches are still queued, but flush() runs them one at a time. It is read at
// flush time, so a change also affects waiting entries.
std::atomic<bool> g_batching{true};

// Generations come from one process-wide counter, so a handle of a shut-down backend never
// matches a slot of the next one.
std::atomic<uint32_t> g_generation{0};
// 0 marks a dead handle or slot, so it is skipped when the counter wraps: 0xFFFFFFFF + 1 gives 0,
// and the next try returns 1.
uint32_t NextGeneration() {
    uint32_t g = g_generation.fetch_add(1, std::memory_order_relaxed) + 1;
    return g == 0 ? NextGeneration() : g;
}

float SrgbToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

struct GroupRun {
    CpuKernelFn fn;
    const CpuKernelContext* ctx;
    uint32_t gx, gy;
};

// Turns flat group numbers into coordinates, x fastest, then y, then z. With gx = 4 and gy = 3 a
// plane is 12 groups, so g = 17 gives z = 1, rest = 5, y = 1, x = 1.
void RunGroups(void* user, uint32_t begin, uint32_t end) {
    const GroupRun& run = *static_cast<const GroupRun*>(user);
    const uint32_t plane = run.gx * run.gy;
    for (uint32_t g = begin; g < end; ++g) {
        const uint32_t z = g / plane, rest = g - z * plane;
        const uint32_t y = rest / run.gx, x = rest - y * run.gx;
        run.fn(*run.ctx, x, y, z);
    }
}

}  // namespace

void CpuBackend::AlignedFree::operator()(std::byte* p) const {
    std::free(p);
}

CpuBackend::CpuBackend(int threadCount)
    : _pool(std::make_unique<WorkerPool>(threadCount)), _queue(std::make_unique<Queued[]>(kQueueLength)) {
    _whiteTexel = {1.f, 1.f, 1.f, 1.f};
    _whiteTexture = CpuTexture{_whiteTexel.data(), 1, 1};
}

CpuBackend::~CpuBackend() {
    // Queued work runs here while the pool, buffers and textures still exist; members are
    // destroyed after this body.
    flush();
}

void CpuBackend::SetBatching(bool on) {
    g_batching.store(on, std::memory_order_relaxed);
}

void CpuBackend::SetThreadCount(int threads) {
    flush();
    threads = std::max(1, threads);
    if (threads == _pool->threadCount()) return;
    _pool.reset();
    _pool = std::make_unique<WorkerPool>(threads);
}

// A handle resolves only while its slot carries the same generation. Release sets the slot's to 0
// and reuse gives it a new one, so old handles yield nullptr.
CpuBackend::BufferSlot* CpuBackend::live(BufferHandle h) {
    if (!h || h.index >= _buffers.size()) return nullptr;
    BufferSlot& s = _buffers[h.index];
    return s.generation == h.generation ? &s : nullptr;
}

const CpuBackend::BufferSlot* CpuBackend::live(BufferHandle h) const {
    return const_cast<CpuBackend*>(this)->live(h);
}

BufferHandle CpuBackend::CreateBuffer(uint32_t count, uint32_t stride) {
    const size_t bytes = size_t(count) * size_t(stride);
    // std::aligned_alloc wants a multiple of the alignment, so 100 bytes become 128. An empty
    // buffer still gets 64, so null can only mean failure.
    const size_t rounded = (bytes + kAlign - 1) / kAlign * kAlign;
    auto* mem = static_cast<std::byte*>(std::aligned_alloc(kAlign, std::max(rounded, kAlign)));
    if (!mem) return {};
    std::memset(mem, 0, rounded);  // a new buffer reads as zeros, like a fresh GPU allocation
    uint32_t index;
    if (!_freeBuffers.empty()) {
        index = _freeBuffers.back();
        _freeBuffers.pop_back();
    } else {
        index = uint32_t(_buffers.size());
        _buffers.emplace_back();
    }
    BufferSlot& s = _buffers[index];
    s.data.reset(mem);
    s.count = count;
    s.stride = stride;
    s.generation = NextGeneration();
    return {index, s.generation};
}

void CpuBackend::ReleaseBuffer(BufferHandle buffer) {
    // Queued dispatches hold this memory's address, so they must run before it is freed.
    flush();
    BufferSlot* s = live(buffer);
    // A second release of the same handle stops here, which keeps the index from entering the free
    // list twice.
    if (!s) return;
    s->data.reset();
    s->generation = 0;
    s->count = s->stride = 0;
    _freeBuffers.push_back(buffer.index);
}

bool CpuBackend::IsLive(BufferHandle buffer) const {
    return live(buffer) != nullptr;
}

bool CpuBackend::WriteBuffer(BufferHandle buffer, size_t offset, const void* src, size_t bytes) {
    flush();
    BufferSlot* s = live(buffer);
    const size_t size = s ? size_t(s->count) * s->stride : 0;
    // Written as a subtraction because offset + bytes could wrap. With size 64 and offset 48, up
    // to 16 bytes pass; offset 64 passes only with 0 bytes.
    if (!s || offset > size || bytes > size - offset) return false;
    if (bytes) std::memcpy(s->data.get() + offset, src, bytes);
    return true;
}

bool CpuBackend::ReadBuffer(BufferHandle buffer, size_t offset, void* dst, size_t bytes) {
    flush();
    const BufferSlot* s = live(buffer);
    const size_t size = s ? size_t(s->count) * s->stride : 0;
    if (!s || offset > size || bytes > size - offset) return false;
    if (bytes) std::memcpy(dst, s->data.get() + offset, bytes);
    return true;
}

TextureHandle CpuBackend::CreateTexture(const TextureView& view) {
    if (view.width <= 0 || view.height <= 0 || !view.pixels || view.width > 16384 || view.height > 16384)
        return {};
    flush();  // queued dispatches point into the texture table
    uint32_t index;
    if (!_freeTextures.empty()) {
        index = _freeTextures.back();
        _freeTextures.pop_back();
    } else {
        index = uint32_t(_textures.size());
        _textures.emplace_back();
    }
    TextureSlot& t = _textures[index];
    const size_t n = size_t(view.width) * size_t(view.height) * 4;
    t.texels.resize(n);
    if (view.format == TexelFormat::RGBAFloat) {
        const float* src = static_cast<const float*>(view.pixels);
        for (size_t i = 0; i < n; ++i) t.texels[i] = std::isfinite(src[i]) ? src[i] : 0.f;
    } else {
        float lut[256];
        for (int i = 0; i < 256; ++i) lut[i] = float(i) / 255.f;
        float srgb[256];
        for (int i = 0; i < 256; ++i) srgb[i] = view.srgb ? SrgbToLinear(lut[i]) : lut[i];
        const auto* src = static_cast<const uint8_t*>(view.pixels);
        // Alpha is stored linearly even in sRGB images, so every fourth value uses the plain
        // table. Byte 128 gives 0.502 there and about 0.216 when decoded as an sRGB colour.
        for (size_t i = 0; i < n; ++i) t.texels[i] = (i % 4 == 3) ? lut[src[i]] : srgb[src[i]];
    }
    t.view = CpuTexture{t.texels.data(), view.width, view.height};
    t.generation = NextGeneration();
    return {index, t.generation};
}

void CpuBackend::ReleaseTexture(TextureHandle texture) {
    flush();
    if (!texture || texture.index >= _textures.size()) return;
    TextureSlot& t = _textures[texture.index];
    if (t.generation != texture.generation) return;
    t.generation = 0;
    t.texels = {};
    _freeTextures.push_back(texture.index);
}

const CpuTexture* CpuBackend::texture(TextureHandle h) const {
    if (!h || h.index >= _textures.size()) return &_whiteTexture;
    const TextureSlot& t = _textures[h.index];
    return t.generation == h.generation ? &t.view : &_whiteTexture;
}

// Fills the arrays with raw pointers, valid only until a buffer is released or the texture table
// changes. A dead buffer fails the call, while a dead texture becomes the white one.
bool CpuBackend::resolve(const DispatchCall& call, CpuBufferView* views, const CpuTexture** textures) {
    for (size_t i = 0; i < call.buffers.size(); ++i) {
        BufferSlot* s = live(call.buffers[i]);
        if (!s) return false;  // the front end checked; a dead slot here is a bug, not a crash
        views[i] = CpuBufferView{s->data.get(), s->count, s->stride};
    }
    for (size_t i = 0; i < call.textures.size(); ++i) textures[i] = texture(call.textures[i]);
    return true;
}

// Caps the threads so that each has about minGroupsPerThread groups or more: 10 groups with a
// minimum of 4 allow 2 threads, 3 groups allow 1. The GroupRun is on this stack, so ParallelFor
// must be done with it on return.
void CpuBackend::run(const KernelDesc& k, const CpuKernelContext& ctx) {
    GroupRun run{k.cpu, &ctx, ctx.groups[0], ctx.groups[1]};
    const uint32_t total = ctx.groups[0] * ctx.groups[1] * ctx.groups[2];
    const uint32_t perThread = std::max(1u, k.minGroupsPerThread);
    _pool->ParallelFor(total, 0, &RunGroups, &run, int(std::max(1u, total / perThread)));
}

void CpuBackend::Dispatch(const DispatchCall& call) {
    const KernelDesc& k = call.program->kernels[size_t(call.kernel)];
    assert(k.cpu && call.buffers.size() <= kMaxSlots && call.textures.size() <= kMaxSlots);
    if (!k.cpu) return;
    if (call.program->cpuBatch) {
        enqueue(call);
        return;
    }
    flush();
    CpuBufferView views[kMaxSlots];
    const CpuTexture* textures[kMaxSlots];
    if (!resolve(call, views, textures)) return;
    CpuKernelContext ctx;
    ctx.params = call.params;
    ctx.buffers = views;
    ctx.textures = textures;
    std::copy(std::begin(call.groups), std::end(call.groups), ctx.groups);
    run(k, ctx);
}

void CpuBackend::enqueue(const DispatchCall& call) {
    // This frees at least one slot, since flush() runs one entry or more whenever the queue is not
    // empty.
    if (_queuedCount == kQueueLength) flush(true);
    Queued& q = _queue[_queuedCount];
    if (!resolve(call, q.views, q.textures)) return;
    q.params.resize((call.program->paramBlockSize + sizeof(Vec4) - 1) / sizeof(Vec4));
    // The caller's block may change before the queue runs, so its bytes are copied at issue time.
    if (call.program->paramBlockSize) std::memcpy(q.params.data(), call.params, call.program->paramBlockSize);
    CpuDispatch& d = _queued[_queuedCount];
    d.program = call.program;
    d.kernel = call.kernel;
    d.bufferCount = uint32_t(call.buffers.size());
    d.ctx.params = reinterpret_cast<const std::byte*>(q.params.data());
    d.ctx.buffers = q.views;
    d.ctx.textures = q.textures;
    std::copy(std::begin(call.groups), std::end(call.groups), d.ctx.groups);
    ++_queuedCount;
}

// The batch function is offered the rest of the queue and returns how many leading entries it ran.
// On 0 the first entry runs alone, so each pass makes progress. Without makeRoom the queue ends up
// empty; with it, entries may remain.
void CpuBackend::flush(bool makeRoom) {
    if (_queuedCount == 0) return;
    const auto t0 = std::chrono::steady_clock::now();
    const std::span<const CpuDispatch> queue(_queued, _queuedCount);
    const bool batching = g_batching.load(std::memory_order_relaxed);
    size_t i = 0;
    while (i < queue.size()) {
        const ProgramDesc& program = *queue[i].program;
        size_t ran = batching ? program.cpuBatch(queue.subspan(i), *_pool) : 0;
        if (ran == 0) {
            // Only making room: what is left may be the start of a batch that has not all
            // arrived yet (back-to-back sorts), so it stays queued.
            if (makeRoom && i > 0) break;
            run(program.kernels[size_t(queue[i].kernel)], queue[i].ctx);
            ran = 1;
        }
        i += std::min(ran, queue.size() - i);
    }
    const size_t left = _queuedCount - i;
    for (size_t k = 0; k < left; ++k) {
        Queued& to = _queue[k];
        // Leftovers move to the front: with 5 queued and 3 run, entries 3 and 4 go to slots 0 and
        // 1. Their views and textures now sit in another slot, so the context pointers are set
        // again below. Swapping keeps both slots' parameter storage for reuse.
        std::swap(to, _queue[i + k]);
        _queued[k] = _queued[i + k];
        _queued[k].ctx.params = reinterpret_cast<const std::byte*>(to.params.data());
        _queued[k].ctx.buffers = to.views;
        _queued[k].ctx.textures = to.textures;
    }
    _queuedCount = left;
    _heldBackMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void CpuBackend::RequestReadback(BufferHandle buffer, ReadbackCallback callback) {
    flush();
    Readback r;
    r.callback = std::move(callback);
    // Due at the next pump. A callback that asks again during pump 5 gets 6, so the loop still
    // running does not deliver it.
    r.deliverAtPump = _pumps + 1;
    if (const BufferSlot* s = live(buffer)) {
        if (!_spareReadbackStorage.empty()) {
            r.data = std::move(_spareReadbackStorage.back());
            _spareReadbackStorage.pop_back();
        }
        const size_t bytes = size_t(s->count) * s->stride;
        r.data.resize(bytes / sizeof(float));
        std::memcpy(r.data.data(), s->data.get(), r.data.size() * sizeof(float));
    } else {
        r.hasError = true;
    }
    _readbacks.push_back(std::move(r));
}

void CpuBackend::PumpReadbacks() {
    flush();
    ++_pumps;
    while (!_readbacks.empty() && _readbacks.front().deliverAtPump <= _pumps) {
        // Taken off the queue before the callback runs, because the callback may request another
        // readback and so change _readbacks.
        Readback r = std::move(_readbacks.front());
        _readbacks.pop_front();
        ReadbackResult result;
        result.hasError = r.hasError;
        if (!r.hasError) result.data = std::span<const float>(r.data);
        if (r.callback) r.callback(result);
        r.data.clear();
        if (_spareReadbackStorage.size() < 8) _spareReadbackStorage.push_back(std::move(r.data));
    }
}

}  // namespace pf
