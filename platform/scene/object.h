#pragma once
// Objects, instance ids and checked weak handles.
//
// Every game object and component is an Object with an int instance id. Ids come from one counter
// that only grows (Engine::Shutdown does not reset it), so an id never names two objects in one
// process and a stale id or Handle simply finds nothing. 0 is never a valid id.
//
// Ownership: the scene layer owns every Object it creates (GameObject::Create, AddComponent).
// User code keeps raw pointers only within a frame; anything kept longer holds an id or a Handle.
//
// Destruction: Destroy is deferred to the destroy step at the end of the frame. Until then the
// object is still alive (IsAlive, FindObjectByInstanceId and searches still see it), but from the
// call on it gets no Update, LateUpdate or task resumption. Destroying a game object takes its
// children and components with it. DestroyImmediate tears down at once (tests, scene changes,
// shutdown); it is safe even from the object's own hooks, but the caller must not touch the object
// afterwards. Both ignore null, dead and dying objects.
//
// Threading: main thread only.
#include <cstddef>
#include <string>
#include <type_traits>

namespace pf {

namespace detail {
struct SceneAccess;
}

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    int GetInstanceID() const { return _id; }
    // A component's name is its game object's name.
    virtual const std::string& name() const { return _name; }
    virtual void SetName(std::string name) { _name = std::move(name); }

    // Destroy at the end of the current (or, outside a frame, the next) frame.
    static void Destroy(Object* obj);
    // Destroy now: OnDisable / OnDestroy run before this returns.
    static void DestroyImmediate(Object* obj);

    // True between a Destroy call and the end-of-frame teardown.
    bool isPendingDestroy() const { return _pendingDestroy; }

    // Freed objects' memory is held back for a while (see IsAlive), so a new object does not
    // take the address of one destroyed just before.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

protected:
    Object();

private:
    friend struct detail::SceneAccess;
    int _id;
    std::string _name;
    bool _pendingDestroy = false;
    bool _tearingDown = false;  // OnDisable/OnDestroy of the teardown are running
};

// False for null and for objects that were destroyed; the pointer is never dereferenced. A
// pointer is told apart from later objects because freed memory is reused only after several
// thousand more objects were freed; across frames prefer a Handle, which is exact.
bool IsAlive(const Object* obj);
// The live object with this id, or nullptr.
Object* FindObjectByInstanceId(int id);

// A weak reference by instance id. Get() is nullptr once the object is destroyed. T may be an
// Object type or an interface implemented by one (the cast is checked).
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(T* obj) : _id(IdOf(obj)) {}  // NOLINT: implicit, like a pointer
    static Handle FromId(int id) {
        Handle h;
        h._id = id;
        return h;
    }

    T* Get() const {
        if (_id == 0) return nullptr;
        Object* o = FindObjectByInstanceId(_id);
        return o ? dynamic_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    int id() const { return _id; }
    void Reset() { _id = 0; }
    bool operator==(const Handle& o) const { return _id == o._id; }

private:
    static int IdOf(T* obj) {
        if (!obj) return 0;
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<const Object*>(obj)->GetInstanceID();
        } else {
            auto* o = dynamic_cast<const Object*>(obj);
            return o ? o->GetInstanceID() : 0;
        }
    }
    int _id = 0;
};

}  // namespace pf
