/*
 * Runs compute programs as GLSL compute shaders on the current GL device, and holds their buffers,
 * textures and readbacks. Handles are an index plus a generation, checked against slot tables, so
 * a handle to a released or reused slot finds nothing. The first Prepare or Dispatch of a program
 * compiles all its kernels and caches them; a dispatch then binds its resources by slot, sends the
 * changed parameters, runs, and ends with a memory barrier. Readbacks copy into staging buffers
 * behind a fence, and PumpReadbacks delivers them in request order on later pumps. GL names are
 * used only while the device that made them is current.
 */
#include "platform/compute/gl/gl_backend.h"

#include "platform/gfx/gfx_device.h"
#include "platform/gfx/gl_program.h"
#include "platform/gfx/shader.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>

namespace pf {

namespace {

// Most buffers, and separately most textures, that one dispatch may bind; Dispatch asserts it.
constexpr size_t kMaxSlots = 16;

// Buffers and textures of all GlBackend objects in the process draw from this one counter, so a
// handle from one backend does not match a slot in another unless the counter has wrapped all the
// way round.
std::atomic<uint32_t> g_generation{0};
// Generation 0 marks a free slot and must not be handed out: after 4294967295 the sum wraps to 0,
// and the second call returns 1.
uint32_t NextGeneration() {
    uint32_t g = g_generation.fetch_add(1, std::memory_order_relaxed) + 1;
    return g == 0 ? NextGeneration() : g;
}

// 0 stands for no device, which Create refuses and alive() does not accept.
uint32_t CurrentDeviceGeneration() {
    GfxDevice* d = GfxDevice::current();
    return d ? d->generation() : 0;
}

// GL leaves the output alone when it rejects a query, so an unknown limit reads as 0 and not as
// garbage.
int GetInt(GLenum e) {
    GLint v = 0;
    glGetIntegerv(e, &v);
    return v;
}

// The sRGB decoding curve: linear near black, a power above. For example 0.5 decodes to about
// 0.214.
float SrgbToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Barrier bits for everything that may read a kernel's output next: another kernel, a buffer
// update or copy (readback), a draw that reads the buffer as storage.
constexpr GLbitfield kAfterDispatch = GL_SHADER_STORAGE_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT;

}  // namespace

// Only a small letter before a capital starts a word, so a run of capitals stays together and a
// digit does not split: "GridCS" gives grid_cs.glsl, "Blur2D" gives blur2d.glsl.
std::string GlKernelFileName(const std::string& programName) {
    std::string out;
    for (size_t i = 0; i < programName.size(); ++i) {
        const char c = programName[i];
        const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
        // A new word starts at a capital that follows a small letter ("GridCS" → grid_cs).
        if (upper && i > 0 && std::islower(static_cast<unsigned char>(programName[i - 1]))) out += '_';
        out += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return out + ".glsl";
}

// Needs a current context, since each value is asked from GL. Create stores the result, and
// CreateBuffer and compile check against it.
GlComputeLimits QueryGlComputeLimits() {
    GlComputeLimits l;
    l.es = !epoxy_is_desktop_gl();
    l.maxComputeStorageBlocks = GetInt(GL_MAX_COMPUTE_SHADER_STORAGE_BLOCKS);
    l.maxCombinedStorageBlocks = GetInt(GL_MAX_COMBINED_SHADER_STORAGE_BLOCKS);
    l.maxVertexStorageBlocks = GetInt(GL_MAX_VERTEX_SHADER_STORAGE_BLOCKS);
    l.maxComputeInvocations = GetInt(GL_MAX_COMPUTE_WORK_GROUP_INVOCATIONS);
    // The group size limit is an indexed query with one value per axis.
    for (GLuint i = 0; i < 3; ++i)
        glGetIntegeri_v(GL_MAX_COMPUTE_WORK_GROUP_SIZE, i, &l.maxComputeGroupSize[i]);
    l.maxComputeSharedBytes = GetInt(GL_MAX_COMPUTE_SHARED_MEMORY_SIZE);
    l.maxTextureUnits = GetInt(GL_MAX_COMPUTE_TEXTURE_IMAGE_UNITS);
    // Asked as 64 bits because a context may offer blocks larger than a 32-bit int can hold.
    GLint64 bytes = 0;
    glGetInteger64v(GL_MAX_SHADER_STORAGE_BLOCK_SIZE, &bytes);
    l.maxStorageBlockBytes = bytes;
    return l;
}

// Makes no GL calls, so a kernel can be checked against these limits without a context, by passing
// the result to KernelLimitShortfall.
GlComputeLimits Gles31MinimumLimits() {
    GlComputeLimits l;
    l.es = true;
    l.maxComputeStorageBlocks = 4;
    l.maxCombinedStorageBlocks = 4;
    l.maxVertexStorageBlocks = 0;
    l.maxComputeInvocations = 128;
    l.maxComputeGroupSize[0] = l.maxComputeGroupSize[1] = 128;
    l.maxComputeGroupSize[2] = 64;
    l.maxComputeSharedBytes = 16384;
    l.maxTextureUnits = 16;
    // 128 MiB, that is 134217728 bytes.
    l.maxStorageBlockBytes = int64_t(1) << 27;
    return l;
}

// Reports the first limit the kernel exceeds, in the order storage blocks, texture units, group
// size; an empty string means it fits. compile puts the program and kernel name in front of the
// text.
std::string KernelLimitShortfall(const KernelDesc& kd, const GlComputeLimits& l) {
    const auto& g = kd.threadGroupSize;
    if (int(kd.buffers.size()) > l.maxComputeStorageBlocks)
        return "needs " + std::to_string(kd.buffers.size()) + " storage blocks, the context offers " +
               std::to_string(l.maxComputeStorageBlocks);
    if (int(kd.textures.size()) > l.maxTextureUnits)
        return "needs " + std::to_string(kd.textures.size()) + " texture units, the context offers " +
               std::to_string(l.maxTextureUnits);
    // Widened before multiplying: in 32 bits a group of 65536 x 65536 x 1 would wrap to 0 and
    // pass.
    const uint64_t invocations = uint64_t(g[0]) * g[1] * g[2];
    // The total and each axis are limited separately. Under the GLES 3.1 minimums a 1 x 1 x 128
    // group has an allowed total of 128 but is refused, because its z size is over 64.
    if (invocations > uint64_t(l.maxComputeInvocations) || int64_t(g[0]) > l.maxComputeGroupSize[0] ||
        int64_t(g[1]) > l.maxComputeGroupSize[1] || int64_t(g[2]) > l.maxComputeGroupSize[2])
        return "needs groups of " + std::to_string(invocations) + " threads, the context offers " +
               std::to_string(l.maxComputeInvocations);
    return "";
}

// Returns null when there is no device or it lacks compute shaders, with the reason in error if
// the caller gave one. The device must already be current, because the backend ties itself to its
// generation here.
std::unique_ptr<GlBackend> GlBackend::Create(std::string* error) {
    const uint32_t gen = CurrentDeviceGeneration();
    // epoxy needs a current context to answer, so it is asked only when a device exists. It
    // returns ten times the major version plus the minor: 43 is desktop GL 4.3 and 31 is GLES 3.1,
    // the first versions with compute shaders.
    const int version = gen ? epoxy_gl_version() : 0;
    const bool ok = gen && (epoxy_is_desktop_gl() ? version >= 43 : version >= 31);
    if (!ok) {
        if (error) *error = gen ? "the GL context has no compute shaders" : "no GL device";
        return nullptr;
    }
    std::unique_ptr<GlBackend> b(new GlBackend());
    b->_deviceGeneration = gen;
    b->_limits = QueryGlComputeLimits();
    // An unbound texture slot samples opaque white, as on the CPU backend.
    const float white[4] = {1.f, 1.f, 1.f, 1.f};
    glGenTextures(1, &b->_whiteTexture);
    glBindTexture(GL_TEXTURE_2D, b->_whiteTexture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA32F, 1, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, white);
    glBindTexture(GL_TEXTURE_2D, 0);
    return b;
}

// False once the device is gone or another one has taken its place. GL names mean nothing in a
// different context and may even belong to other objects there, so code that touches GL checks
// this first.
bool GlBackend::alive() const {
    return _deviceGeneration != 0 && CurrentDeviceGeneration() == _deviceGeneration;
}

GlBackend::~GlBackend() {
    if (!alive()) return;  // the names died with their device
    // Readbacks still waiting are dropped here: their fences and staging buffers are freed, but
    // their callbacks are not called.
    for (auto& r : _readbacks) {
        if (r.fence) glDeleteSync(static_cast<GLsync>(r.fence));
        if (r.staging.gl) glDeleteBuffers(1, &r.staging.gl);
    }
    for (auto& s : _spareStaging) glDeleteBuffers(1, &s.gl);
    // Released slots stay in the table with generation 0 and own no GL name, so they are skipped.
    for (auto& b : _buffers)
        if (b.generation) glDeleteBuffers(1, &b.gl);
    for (auto& t : _textures)
        if (t.generation) glDeleteTextures(1, &t.gl);
    for (auto& [desc, kernels] : _kernels)
        for (auto& k : kernels)
            if (k.program) glDeleteProgram(k.program);
    glDeleteTextures(1, &_whiteTexture);
}

// --- buffers -----------------------------------------------------------------------------------

GlBackend::BufferSlot* GlBackend::live(BufferHandle h) {
    if (!h || h.index >= _buffers.size()) return nullptr;
    BufferSlot& s = _buffers[h.index];
    // Suppose index 3 was handed out with generation 7, released, and reused with generation 9:
    // the old handle still has 7 and gets null. A released slot holds 0 until it is reused.
    return s.generation == h.generation ? &s : nullptr;
}

const GlBackend::BufferSlot* GlBackend::live(BufferHandle h) const {
    // The lookup changes nothing, so casting const away here is harmless.
    return const_cast<GlBackend*>(this)->live(h);
}

BufferHandle GlBackend::CreateBuffer(uint32_t count, uint32_t stride) {
    // Widened before multiplying, so that large counts do not wrap in 32 bits where size_t has 64.
    const size_t bytes = size_t(count) * size_t(stride);
    // An empty size, one over the block limit, or a lost device gives an empty handle.
    if (!alive() || bytes == 0 || int64_t(bytes) > _limits.maxStorageBlockBytes) return {};
    // A new buffer reads as zeros, like the CPU backend's (GLES has no buffer clear).
    const std::vector<std::byte> zeros(bytes);
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(bytes), zeros.data(), GL_DYNAMIC_COPY);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    uint32_t index;
    // Free slots are reused first; the table itself never shrinks, so an index stays in range once
    // it has been handed out.
    if (!_freeBuffers.empty()) {
        index = _freeBuffers.back();
        _freeBuffers.pop_back();
    } else {
        index = uint32_t(_buffers.size());
        _buffers.emplace_back();
    }
    // The new generation is what makes older handles to this index stale.
    _buffers[index] = BufferSlot{name, count, stride, NextGeneration()};
    return {index, _buffers[index].generation};
}

void GlBackend::ReleaseBuffer(BufferHandle buffer) {
    BufferSlot* s = live(buffer);
    // A second release of the same handle ends here, which keeps its index from entering the free
    // list twice and being given to two buffers.
    if (!s) return;
    // With the device gone only the slot is cleared, since the name might now belong to another
    // context's buffer.
    if (alive()) glDeleteBuffers(1, &s->gl);
    *s = BufferSlot{};
    _freeBuffers.push_back(buffer.index);
}

bool GlBackend::IsLive(BufferHandle buffer) const {
    return live(buffer) != nullptr;
}

uint32_t GlBackend::GlBufferName(BufferHandle buffer) const {
    const BufferSlot* s = live(buffer);
    // 0, which GL reads as no buffer, stands for a stale handle or a lost device.
    return s && alive() ? s->gl : 0;
}

int GlBackend::liveBuffers() const {
    return int(std::count_if(_buffers.begin(), _buffers.end(),
                             [](const BufferSlot& s) { return s.generation != 0; }));
}

bool GlBackend::WriteBuffer(BufferHandle buffer, size_t offset, const void* src, size_t bytes) {
    BufferSlot* s = live(buffer);
    const size_t size = s ? size_t(s->count) * s->stride : 0;
    // The offset is tested first so that size - offset cannot wrap. With 16 bytes, offset 8 and 12
    // bytes to write, 12 is more than the 8 left and nothing is written.
    if (!s || !alive() || offset > size || bytes > size - offset) return false;
    // An empty write to a live buffer succeeds without looking at src.
    if (bytes == 0) return true;
    glBindBuffer(GL_COPY_WRITE_BUFFER, s->gl);
    glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(offset), GLsizeiptr(bytes), src);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return true;
}

bool GlBackend::ReadBuffer(BufferHandle buffer, size_t offset, void* dst, size_t bytes) {
    const BufferSlot* s = live(buffer);
    const size_t size = s ? size_t(s->count) * s->stride : 0;
    if (!s || !alive() || offset > size || bytes > size - offset) return false;
    // GL treats mapping zero bytes as an error, so an empty read has to finish here.
    if (bytes == 0) return true;
    glBindBuffer(GL_COPY_READ_BUFFER, s->gl);
    // This map waits until the GPU has finished its pending writes to the buffer, so it can stall
    // the caller; RequestReadback is the way that does not.
    const void* p =
        glMapBufferRange(GL_COPY_READ_BUFFER, GLintptr(offset), GLsizeiptr(bytes), GL_MAP_READ_BIT);
    if (p) std::memcpy(dst, p, bytes);
    if (p) glUnmapBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    // A failed map leaves dst untouched and returns false.
    return p != nullptr;
}

// --- textures ----------------------------------------------------------------------------------

TextureHandle GlBackend::CreateTexture(const TextureView& view) {
    // The size cap also bounds the allocation below: 16384 x 16384 x 4 floats is 4 GiB.
    if (!alive() || view.width <= 0 || view.height <= 0 || !view.pixels || view.width > 16384 ||
        view.height > 16384)
        return {};
    // Texels are handed over as linear floats, decoded exactly as the CPU backend decodes them;
    // the kernels fetch texels and filter themselves, so both backends sample the same values
    // (float textures are not filterable on GLES).
    const size_t n = size_t(view.width) * size_t(view.height) * 4;
    std::vector<float> texels(n);
    if (view.format == TexelFormat::RGBAFloat) {
        const float* src = static_cast<const float*>(view.pixels);
        // NaN and infinity become 0, so that filtering in a kernel cannot spread them to
        // neighbouring samples.
        for (size_t i = 0; i < n; ++i) texels[i] = std::isfinite(src[i]) ? src[i] : 0.f;
    } else {
        // A byte has 256 values, so the decoding is tabulated once per texture instead of calling
        // pow for each texel.
        float lut[256], srgb[256];
        for (int i = 0; i < 256; ++i) {
            lut[i] = float(i) / 255.f;
            srgb[i] = view.srgb ? SrgbToLinear(lut[i]) : lut[i];
        }
        const auto* src = static_cast<const uint8_t*>(view.pixels);
        // Every fourth value is alpha, which stays linear even in an sRGB image: byte 188 gives
        // about 0.74 as alpha and about 0.50 as colour.
        for (size_t i = 0; i < n; ++i) texels[i] = (i % 4 == 3) ? lut[src[i]] : srgb[src[i]];
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA32F, view.width, view.height);
    // Sets the row alignment explicitly, because other code sharing the context may have changed
    // it. Rows of 16-byte texels have no padding at 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, view.width, view.height, GL_RGBA, GL_FLOAT, texels.data());
    // GL's default filters are linear ones, with which a 32-bit float texture counts as incomplete
    // on GLES.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    uint32_t index;
    if (!_freeTextures.empty()) {
        index = _freeTextures.back();
        _freeTextures.pop_back();
    } else {
        index = uint32_t(_textures.size());
        _textures.emplace_back();
    }
    _textures[index] = TextureSlot{name, NextGeneration()};
    return {index, _textures[index].generation};
}

void GlBackend::ReleaseTexture(TextureHandle texture) {
    if (!texture || texture.index >= _textures.size()) return;
    TextureSlot& t = _textures[texture.index];
    // A released slot holds generation 0, so releasing twice does nothing.
    if (t.generation != texture.generation) return;
    if (alive()) glDeleteTextures(1, &t.gl);
    t = TextureSlot{};
    _freeTextures.push_back(texture.index);
}

int GlBackend::liveTextures() const {
    return int(std::count_if(_textures.begin(), _textures.end(),
                             [](const TextureSlot& t) { return t.generation != 0; }));
}

// --- kernels -----------------------------------------------------------------------------------

namespace {

GLuint CompileCompute(const std::string& source, std::string* log) {
    const GLuint sh = CompileGlStage(GL_COMPUTE_SHADER, source, "compile", log);
    return sh ? LinkGlProgram({sh}, log) : 0;
}

// The kernel file with its "@include other.glsl" lines replaced by those files, each followed by
// a #line that points back into the including file. Nesting is capped: a cycle is an error.
bool ExpandIncludes(const std::string& text, int depth, std::string& out, std::string* error) {
    // The kernel file is depth 0, so eight levels of includes pass and the ninth is refused.
    if (depth > 8) {
        *error = "includes nest too deep";
        return false;
    }
    ShaderLibrary& lib = ShaderLibrary::Default();
    size_t pos = 0;
    int lineNo = 1;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a newline still counts as a line, and gets a newline in the output.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        // The directive must start in the first column; an indented one is copied through as
        // ordinary text. The 9 below is the length of "@include " with its space.
        if (line.rfind("@include ", 0) == 0) {
            std::string name = line.substr(9);
            while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
            const std::optional<std::string> inc = lib.ReadFile(name);
            if (!inc) {
                *error = lib.readProblem().empty() ? "no include " + name : lib.readProblem();
                return false;
            }
            out += "#line 1\n";
            if (!ExpandIncludes(*inc, depth + 1, out, error)) return false;
            out += "\n#line " + std::to_string(lineNo + 1) + "\n";
        } else {
            out += line + "\n";
        }
        // Depth alone does not bound the text: a file that includes another twice at every level
        // doubles it eight times.
        if (out.size() > ShaderLibrary::MAX_FILE_BYTES) {
            *error =
                "kernel source larger than " + std::to_string(ShaderLibrary::MAX_FILE_BYTES >> 20) + " MiB";
            return false;
        }
        pos = end + 1;
        ++lineNo;
    }
    return true;
}

// The head every kernel compiles with: the language version of the context, GLES precision,
// the kernel's name and its group size.
std::string KernelHead(const KernelDesc& kd) {
    // GLSL wants #version before anything else, so this head goes in front of the kernel text, and
    // kernel files must not bring a #version of their own.
    std::string head = epoxy_is_desktop_gl()
                           ? "#version 430 core\n"
                           : "#version 310 es\nprecision highp float;\nprecision highp int;\n"
                             "precision highp sampler2D;\n";
    // All kernels of a program compile from the same file, and this define lets the file select
    // the code for one of them.
    head += "#define KERNEL_" + std::string(kd.name) + " 1\n";
    head += "layout(local_size_x = " + std::to_string(kd.threadGroupSize[0]) +
            ", local_size_y = " + std::to_string(kd.threadGroupSize[1]) +
            ", local_size_z = " + std::to_string(kd.threadGroupSize[2]) + ") in;\n";
    return head;
}

// A storage block the kernel declares must sit at its slot's binding; the front end binds by slot.
bool CheckBindings(GLuint prog, const KernelDesc& kd, std::string* log) {
    for (size_t s = 0; s < kd.buffers.size(); ++s) {
        const GLuint block = glGetProgramResourceIndex(prog, GL_SHADER_STORAGE_BLOCK, kd.buffers[s].name);
        if (block == GL_INVALID_INDEX) continue;  // not used by this kernel
        const GLenum prop = GL_BUFFER_BINDING;
        // Starting at -1 makes a failed query count as a mismatch, since no slot has that number.
        GLint binding = -1;
        glGetProgramResourceiv(prog, GL_SHADER_STORAGE_BLOCK, block, 1, &prop, 1, nullptr, &binding);
        if (binding != GLint(s)) {
            *log = std::string("buffer ") + kd.buffers[s].name + " has binding " + std::to_string(binding) +
                   ", expected " + std::to_string(s);
            return false;
        }
    }
    return true;
}

}  // namespace

// Builds one kernel, or returns it with program 0 and the reason in _lastError. Limits are checked
// first, so a kernel that cannot fit is reported in those terms and not as a driver's compile
// error.
GlBackend::Kernel GlBackend::compile(const ProgramDesc& program, int index) {
    const KernelDesc& kd = program.kernels[size_t(index)];
    const std::string file = GlKernelFileName(program.name);
    const std::string where = program.name + "." + kd.name + ": ";
    Kernel k;
    if (std::string shortfall = KernelLimitShortfall(kd, _limits); !shortfall.empty()) {
        _lastError = where + shortfall;
        return k;
    }
    const std::optional<std::string> text = ShaderLibrary::Default().ReadFile(file);
    std::string source, log;
    if (!text) {
        const std::string& why = ShaderLibrary::Default().readProblem();
        log = why.empty() ? "no kernel source " + file : why;
    }
    // If the file could not be read, the expansion is skipped and log keeps the reason set above.
    if (!text || !ExpandIncludes(*text, 0, source, &log)) {
        _lastError = where + log;
        return k;
    }
    const GLuint prog = CompileCompute(KernelHead(kd) + source, &log);
    if (!prog || !CheckBindings(prog, kd, &log)) {
        // A program that linked but has a wrong binding must be deleted here, as no Kernel will
        // own it.
        if (prog) glDeleteProgram(prog);
        _lastError = where + log;
        return k;
    }
    k.program = prog;
    // -1 marks a parameter this kernel does not use, since the linker drops unused uniforms;
    // uploadParams skips those.
    k.paramLocations.resize(program.params.size(), -1);
    for (size_t i = 0; i < program.params.size(); ++i)
        k.paramLocations[i] = glGetUniformLocation(prog, program.params[i].name);
    for (size_t t = 0; t < kd.textures.size(); ++t) {
        const GLint loc = glGetUniformLocation(prog, kd.textures[t].name);
        // Sampler t reads texture unit t, where Dispatch binds slot t. Uniforms persist in the
        // program, so setting this once is enough.
        if (loc >= 0) glProgramUniform1i(prog, loc, GLint(t));
    }
    return k;
}

GlBackend::Kernel& GlBackend::kernel(const ProgramDesc& program, int index) {
    // The cache key is the address of the ProgramDesc, so a description has to stay at the same
    // address, unchanged, for as long as the backend uses it.
    std::vector<Kernel>& ks = _kernels[&program];
    if (ks.empty()) {
        ks.resize(program.kernels.size());
        for (size_t i = 0; i < ks.size(); ++i) {
            // Failed kernels are cached too, with program 0, so a broken shader is compiled and
            // counted once and not again on each dispatch.
            ks[i] = compile(program, int(i));
            if (!ks[i].program) ++_failedKernels;
        }
    }
    return ks[size_t(index)];
}

// Lets the caller pay for compilation ahead of the first dispatch, and tells whether all kernels
// of the program can run.
bool GlBackend::Prepare(const ProgramDesc& program) {
    if (!alive() || program.kernels.empty()) return false;
    kernel(program, 0);  // compiles every kernel of the program the first time
    const std::vector<Kernel>& ks = _kernels[&program];
    return std::all_of(ks.begin(), ks.end(), [](const Kernel& k) { return k.program != 0; });
}

int GlBackend::compiledKernels() const {
    int n = 0;
    for (const auto& [desc, ks] : _kernels)
        for (const Kernel& k : ks) n += k.program != 0;
    return n;
}

namespace {
// Size of a parameter in the block, used to compare it with its last upload. Float arrays are
// packed at 4 bytes per element: five floats take 20 bytes, five vectors 80.
size_t ParamBytes(const ParamDesc& p) {
    switch (p.type) {
        case ParamType::Int:
        case ParamType::Float:
            return 4;
        case ParamType::Vector:
            return 16;
        case ParamType::VectorArray:
            return 16 * size_t(p.count);
        case ParamType::FloatArray:
            return 4 * size_t(p.count);
    }
    return 0;
}
}  // namespace

// Uniforms keep their values in the program, so only what changed since this kernel's last
// dispatch is sent (a frame dispatches the same kernels many times with the same constants).
void GlBackend::uploadParams(const ProgramDesc& program, Kernel& k, const std::byte* block) const {
    // An empty copy means this kernel has not been sent anything yet, so all its parameters go
    // out, including those that are zero.
    const bool first = k.uploaded.empty();
    if (first) k.uploaded.assign(block, block + program.paramBlockSize);
    for (size_t i = 0; i < program.params.size(); ++i) {
        const GLint loc = k.paramLocations[i];
        if (loc < 0) continue;
        const ParamDesc& p = program.params[i];
        const std::byte* at = block + p.offset;
        const size_t bytes = ParamBytes(p);
        // Compares bits, not numbers: a change from 0.0 to -0.0 is sent, while an identical NaN is
        // not sent again.
        if (!first && std::memcmp(k.uploaded.data() + p.offset, at, bytes) == 0) continue;
        std::memcpy(k.uploaded.data() + p.offset, at, bytes);
        switch (p.type) {
            case ParamType::Int: {
                int32_t v;
                std::memcpy(&v, at, sizeof v);
                glProgramUniform1i(k.program, loc, v);
                break;
            }
            case ParamType::Float: {
                float v;
                std::memcpy(&v, at, sizeof v);
                // The glProgramUniform calls name their program, so this works before Dispatch
                // makes it current.
                glProgramUniform1f(k.program, loc, v);
                break;
            }
            case ParamType::Vector:
                glProgramUniform4fv(k.program, loc, 1, reinterpret_cast<const float*>(at));
                break;
            case ParamType::VectorArray:
                glProgramUniform4fv(k.program, loc, GLsizei(p.count), reinterpret_cast<const float*>(at));
                break;
            case ParamType::FloatArray:
                glProgramUniform1fv(k.program, loc, GLsizei(p.count), reinterpret_cast<const float*>(at));
                break;
        }
    }
}

void GlBackend::Dispatch(const DispatchCall& call) {
    assert(call.buffers.size() <= kMaxSlots && call.textures.size() <= kMaxSlots);
    // A lost device, a kernel that failed to compile or a stale buffer turns the dispatch into a
    // silent no-op; _dispatches counts only those issued.
    if (!alive()) return;
    Kernel& k = kernel(*call.program, call.kernel);
    if (!k.program) return;
    for (size_t i = 0; i < call.buffers.size(); ++i) {
        const BufferSlot* s = live(call.buffers[i]);
        if (!s) return;  // the front end checked; a dead slot here is a bug, not a crash
        // Slot i goes to binding i, the layout that CheckBindings verified at compile time.
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, GLuint(i), s->gl);
    }
    for (size_t i = 0; i < call.textures.size(); ++i) {
        const TextureHandle h = call.textures[i];
        // Unlike a dead buffer, an empty or stale texture handle does not cancel the dispatch; the
        // white texture takes its place.
        const bool ok = h && h.index < _textures.size() && _textures[h.index].generation == h.generation;
        glActiveTexture(GL_TEXTURE0 + GLenum(i));
        glBindTexture(GL_TEXTURE_2D, ok ? _textures[h.index].gl : _whiteTexture);
    }
    uploadParams(*call.program, k, call.params);
    glUseProgram(k.program);
    glDispatchCompute(call.groups[0], call.groups[1], call.groups[2]);
    glMemoryBarrier(kAfterDispatch);
    glUseProgram(0);
    // Leaves unit 0 active, so later texture binds elsewhere do not land on the last slot's unit.
    glActiveTexture(GL_TEXTURE0);
    ++_dispatches;
}

// --- readback ----------------------------------------------------------------------------------

GlBackend::Staging GlBackend::takeStaging(size_t bytes) {
    // Only an exact size match is reused, so the copy and the map can both cover the whole staging
    // buffer.
    for (size_t i = 0; i < _spareStaging.size(); ++i) {
        if (_spareStaging[i].bytes == bytes) {
            Staging s = _spareStaging[i];
            _spareStaging.erase(_spareStaging.begin() + std::ptrdiff_t(i));
            return s;
        }
    }
    Staging s;
    s.bytes = bytes;
    glGenBuffers(1, &s.gl);
    glBindBuffer(GL_COPY_WRITE_BUFFER, s.gl);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return s;
}

void GlBackend::RequestReadback(BufferHandle buffer, ReadbackCallback callback) {
    Readback r;
    r.callback = std::move(callback);
    // A request made after pump 5 is due at pump 6. One made by a callback during pump 6 is due at
    // pump 7, because the counter has already moved on.
    r.deliverAtPump = _pumps + 1;
    const BufferSlot* s = live(buffer);
    if (s && alive()) {
        r.bytes = size_t(s->count) * s->stride;
        r.staging = takeStaging(r.bytes);
        glBindBuffer(GL_COPY_READ_BUFFER, s->gl);
        glBindBuffer(GL_COPY_WRITE_BUFFER, r.staging.gl);
        // The GPU makes this snapshot in command order, so writes to the buffer, or its release,
        // after this call do not change what is delivered.
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, GLsizeiptr(r.bytes));
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        r.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();  // so the fence can signal while the main thread goes on
    } else {
        // A failed request is queued like the others, so its callback gets the error from a pump,
        // in order, and not from inside this call.
        r.hasError = true;
    }
    _readbacks.push_back(std::move(r));
}

void GlBackend::deliver(Readback& r) {
    ReadbackResult result;
    result.hasError = r.hasError;
    if (!r.hasError) {
        // The data is handed out as floats; if the size is not a multiple of 4, the trailing bytes
        // are left out.
        _readbackData.resize(r.bytes / sizeof(float));
        glBindBuffer(GL_COPY_READ_BUFFER, r.staging.gl);
        const void* p = glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(r.bytes), GL_MAP_READ_BIT);
        if (p) {
            std::memcpy(_readbackData.data(), p, _readbackData.size() * sizeof(float));
            glUnmapBuffer(GL_COPY_READ_BUFFER);
            // The span points into storage shared by all deliveries, so a callback must copy what
            // it wants to keep: the next delivery overwrites it.
            result.data = std::span<const float>(_readbackData);
        } else {
            result.hasError = true;
        }
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        _spareStaging.push_back(r.staging);
        // At most four spares are kept, and the oldest goes first: a fifth returned buffer deletes
        // the one at the front.
        if (_spareStaging.size() > 4) {
            glDeleteBuffers(1, &_spareStaging.front().gl);
            _spareStaging.erase(_spareStaging.begin());
        }
    }
    if (r.callback) r.callback(result);
}

void GlBackend::PumpReadbacks() {
    ++_pumps;
    const bool ok = alive();
    // Strictly first in, first out: an unfinished readback at the front also holds back finished
    // ones behind it.
    while (!_readbacks.empty() && _readbacks.front().deliverAtPump <= _pumps) {
        Readback& front = _readbacks.front();
        if (front.fence && ok) {
            // A zero timeout only polls the fence, so pumping does not wait for the GPU.
            const GLenum state = glClientWaitSync(static_cast<GLsync>(front.fence), 0, 0);
            if (state == GL_TIMEOUT_EXPIRED) break;  // not done yet: the next pump looks again
            glDeleteSync(static_cast<GLsync>(front.fence));
            front.fence = nullptr;
        }
        // With the error set, deliver makes no GL calls and goes straight to the callback.
        if (!ok) front.hasError = true;  // the device is gone: answer, with an error
        // Taken off the queue before its callback runs, so the callback may request another
        // readback; that one is due a pump later and does not prolong this loop.
        Readback r = std::move(front);
        _readbacks.pop_front();
        deliver(r);
    }
}

}  // namespace pf
