#include "platform/scene/object.h"

#include "platform/scene/scene_internal.h"

namespace pf {

Object::Object() : _id(detail::NextInstanceId()) {
}
Object::~Object() = default;

namespace {
// Blocks of destroyed objects wait here, oldest first, before going back to the heap.
constexpr size_t kQuarantine = 4096;
struct Quarantine {
    void* blocks[kQuarantine] = {};
    size_t sizes[kQuarantine] = {};
    size_t next = 0;
};
// Never destroyed, so objects freed during static destruction still find it.
Quarantine& GetQuarantine() {
    static Quarantine* q = new Quarantine();
    return *q;
}
}  // namespace

void* Object::operator new(std::size_t size) {
    return ::operator new(size);
}

void Object::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    Quarantine& q = GetQuarantine();
    if (void* old = q.blocks[q.next]) ::operator delete(old, q.sizes[q.next]);
    q.blocks[q.next] = p;
    q.sizes[q.next] = size;
    q.next = (q.next + 1) % kQuarantine;
}

void Object::Destroy(Object* obj) {
    detail::SceneAccess::Destroy(obj);
}
void Object::DestroyImmediate(Object* obj) {
    detail::SceneAccess::DestroyImmediate(obj);
}

bool IsAlive(const Object* obj) {
    return obj && detail::GetWorld().live.count(obj) != 0;
}

Object* FindObjectByInstanceId(int id) {
    if (id == 0) return nullptr;
    auto& objects = detail::GetWorld().objects;
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second.get();
}

}  // namespace pf
