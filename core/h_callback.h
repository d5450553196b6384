#pragma once
// Callbacks and events of the app.
//
// HCallbackReturn<TR, T...> is a small comparable delegate. HCallback<T...> is the form without a
// result. A delegate is one of:
//   - none (default constructed; `explicit operator bool` is false, invoking it is a bug),
//   - an object pointer and a member function of it: two such delegates are equal when they call
//     the same method on the same object, which is what lets an event drop a subscriber that adds
//     itself again,
//   - a free function (equal when it is the same function),
//   - any other callable, a capturing lambda for instance (equal only to copies of itself).
// A delegate does not own or track its object: subscribers unsubscribe before they go away.
//
// HEvent<T...> is an ordered list of HCallback<T...>. It starts with one do-nothing callback, so
// invoking it never needs a check. Add removes an equal callback first and then appends, so nothing
// is subscribed twice and re-adding moves a callback to the end. Add, Rem and Contains take the
// same time however long the list is. Invoke walks the list it found when it started (an edit
// made from inside a callback goes to a copy), so such an edit takes effect from the next
// invocation. Invoking copies no list and allocates nothing.
//
// Main thread only.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

template <class TR, class... T>
class HCallbackReturn {
public:
    HCallbackReturn() = default;

    // obj->method(args...). `C` may be a class derived from the method's class.
    template <class C, class M>
    requires std::is_base_of_v<M, C> HCallbackReturn(C* obj, TR (M::*method)(T...)) {
        bindMethod<M>(static_cast<M*>(obj), method);
    }
    template <class C, class M>
    requires std::is_base_of_v<M, C> HCallbackReturn(const C* obj, TR (M::*method)(T...) const) {
        bindMethod<const M>(static_cast<const M*>(obj), method);
    }

    // A free function; equal to any delegate of the same function.
    HCallbackReturn(TR (*fn)(T...)) {  // NOLINT(google-explicit-constructor)
        if (!fn) return;
        std::memcpy(_method, &fn, sizeof fn);
        _thunk = [](const HCallbackReturn& self, T... args) -> TR {
            TR (*f)(T...);
            std::memcpy(&f, self._method, sizeof f);
            return f(std::forward<T>(args)...);
        };
    }

    // Any other callable (a capturing lambda). Copies of the result compare equal to each other and
    // to nothing else.
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, HCallbackReturn> && !std::is_convertible_v<F, TR (*)(T...)> &&
             std::is_invocable_r_v<TR, F&, T...>)
        HCallbackReturn(F&& fn) {  // NOLINT(google-explicit-constructor)
        using Fn = std::decay_t<F>;
        _callable = std::make_shared<Fn>(std::forward<F>(fn));
        _thunk = [](const HCallbackReturn& self, T... args) -> TR {
            return (*static_cast<Fn*>(self._callable.get()))(std::forward<T>(args)...);
        };
    }

    explicit operator bool() const { return _thunk != nullptr; }

    TR Invoke(T... args) const { return _thunk(*this, std::forward<T>(args)...); }
    TR operator()(T... args) const { return _thunk(*this, std::forward<T>(args)...); }

    // The object a member delegate calls (nullptr for the other kinds).
    const void* target() const { return _obj; }

    // Equal delegates hash alike (for events with many subscribers).
    std::size_t hash() const {
        std::size_t h = std::hash<const void*>()(reinterpret_cast<const void*>(_thunk));
        const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::hash<const void*>()(_obj));
        mix(std::hash<const void*>()(_callable.get()));
        for (std::size_t i = 0; i < kMethodBytes; i += sizeof(std::size_t)) {
            std::size_t w;
            std::memcpy(&w, _method + i, sizeof w);
            mix(w);
        }
        return h;
    }

    friend bool operator==(const HCallbackReturn& a, const HCallbackReturn& b) {
        return a._thunk == b._thunk && a._obj == b._obj && a._callable == b._callable &&
               std::memcmp(a._method, b._method, sizeof a._method) == 0;
    }

private:
    using Thunk = TR (*)(const HCallbackReturn&, T...);
    // A pointer to member function is two words on the ABIs we build for.
    static constexpr std::size_t kMethodBytes = 2 * sizeof(void*);

    template <class M, class P>
    void bindMethod(M* obj, P method) {
        static_assert(sizeof(P) <= kMethodBytes, "member function pointer does not fit");
        if (!obj || !method) return;
        _obj = const_cast<std::remove_const_t<M>*>(obj);
        std::memcpy(_method, &method, sizeof method);
        _thunk = [](const HCallbackReturn& self, T... args) -> TR {
            P m;
            std::memcpy(&m, self._method, sizeof m);
            return (static_cast<M*>(self._obj)->*m)(std::forward<T>(args)...);
        };
    }

    void* _obj = nullptr;
    Thunk _thunk = nullptr;  // one per bound kind, class and signature
    alignas(void*) unsigned char _method[kMethodBytes] = {};
    std::shared_ptr<void> _callable;
};

template <class... T>
using HCallback = HCallbackReturn<void, T...>;

// The do-nothing callback events start with.
template <class... T>
inline void HCallbackNop(T...) {
}

template <class... T>
class HEvent {
public:
    using Callback = HCallback<T...>;

    HEvent() { Reset(); }

    // Removes an equal callback, then appends `cb`. A none callback is ignored.
    void Add(const Callback& cb) {
        if (!cb) return;
        List& l = writable();
        drop(l, cb);
        l.where.emplace(cb, l.items.size());
        l.items.push_back(cb);
        compactIfSparse(l);
    }

    // Removes an equal callback; nothing happens when there is none.
    void Rem(const Callback& cb) {
        if (!Contains(cb)) return;
        List& l = writable();
        drop(l, cb);
        compactIfSparse(l);
    }

    bool Contains(const Callback& cb) const { return _list->where.count(cb) != 0; }

    // Back to one fresh do-nothing callback: every subscriber is dropped.
    void Reset() {
        _list = std::make_shared<List>();
        const Callback nop(&HCallbackNop<T...>);
        _list->where.emplace(nop, 0);
        _list->items.push_back(nop);
    }

    // Calls every callback in subscription order, with the list as it was when the call started.
    void Invoke(T... args) const {
        std::shared_ptr<const List> snapshot = _list;
        for (const Callback& cb : snapshot->items)
            if (cb) cb(args...);
    }
    void operator()(T... args) const { Invoke(args...); }

    // Callbacks in the list, the do-nothing one included.
    int Count() const { return static_cast<int>(_list->where.size()); }

private:
    struct Hash {
        std::size_t operator()(const Callback& cb) const { return cb.hash(); }
    };
    // A UI node may have thousands of subscribers (one per cell of a long list), so an edit must
    // not cost the list's length: a removed callback leaves a none in its place, found through
    // `where`, and the list is compacted once half of it is gaps. Subscription order is kept.
    struct List {
        std::vector<Callback> items;                            // none: removed
        std::unordered_map<Callback, std::size_t, Hash> where;  // each live callback's index
    };

    // The list may be edited in place unless an Invoke is walking it; then the edit goes to a copy
    // and the walk goes on over the list it started with.
    List& writable() {
        if (_list.use_count() > 1) _list = std::make_shared<List>(*_list);
        return *_list;
    }
    static void drop(List& l, const Callback& cb) {
        auto it = l.where.find(cb);
        if (it == l.where.end()) return;
        l.items[it->second] = Callback();
        l.where.erase(it);
    }
    static void compactIfSparse(List& l) {
        if (l.items.size() < 16 || l.items.size() < 2 * l.where.size()) return;
        std::vector<Callback> kept;
        kept.reserve(l.where.size());
        for (Callback& cb : l.items)
            if (cb) {
                l.where[cb] = kept.size();
                kept.push_back(std::move(cb));
            }
        l.items = std::move(kept);
    }

    std::shared_ptr<List> _list;
};

// Invoking callbacks that may be none.
struct HCallbackExtensions {
    template <class... T>
    static void NullSafe(const HCallback<T...>& cb, std::type_identity_t<T>... args) {
        if (cb) cb(std::forward<T>(args)...);
    }
};
