// The GL backend where the GL has no compute shaders at all (WebGL2 in a browser): Create always
// declines, so the fluid runs on the CPU backend. Nothing else here is ever reached.
#include "platform/compute/gl/gl_backend.h"

namespace pf {

std::unique_ptr<GlBackend> GlBackend::Create(std::string* error) {
    if (error) *error = "WebGL2 has no compute shaders";
    return nullptr;
}

GlBackend::~GlBackend() = default;
BufferHandle GlBackend::CreateBuffer(uint32_t, uint32_t) {
    return {};
}
void GlBackend::ReleaseBuffer(BufferHandle) {
}
bool GlBackend::IsLive(BufferHandle) const {
    return false;
}
bool GlBackend::WriteBuffer(BufferHandle, size_t, const void*, size_t) {
    return false;
}
bool GlBackend::ReadBuffer(BufferHandle, size_t, void*, size_t) {
    return false;
}
uint32_t GlBackend::GlBufferName(BufferHandle) const {
    return 0;
}
TextureHandle GlBackend::CreateTexture(const TextureView&) {
    return {};
}
void GlBackend::ReleaseTexture(TextureHandle) {
}
void GlBackend::Dispatch(const DispatchCall&) {
}
void GlBackend::RequestReadback(BufferHandle, ReadbackCallback) {
}
void GlBackend::PumpReadbacks() {
}
bool GlBackend::Prepare(const ProgramDesc&) {
    return false;
}

}  // namespace pf
