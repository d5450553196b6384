#pragma once
// ObjectPoolH<T>: a stack of reusable instances of T, and ListPoolH<T>: the app-wide pool of
// std::vector<T> built on it.
//
// Ownership: the pool creates every instance it hands out and owns it for the pool's whole life;
// Get returns a pointer that stays valid as long as the pool does. Nothing is ever freed before
// the pool goes away, so the stack only grows. Release does not check whether an element is
// already free: every element is given back once per Get.
// Main thread only.
#include "core/h_callback.h"

#include <memory>
#include <vector>

template <class T>
class ObjectPoolH {
public:
    using Action = HCallback<T*>;

    explicit ObjectPoolH(Action actionOnGet = {}, Action actionOnRelease = {})
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

    ObjectPoolH(const ObjectPoolH&) = delete;
    ObjectPoolH& operator=(const ObjectPoolH&) = delete;

    // The most recently released instance, or a new one.
    T* Get() {
        T* element;
        if (!m_Stack.empty()) {
            element = m_Stack.back();
            m_Stack.pop_back();
        } else {
            _owned.push_back(std::make_unique<T>());
            element = _owned.back().get();
            ++_countAll;
        }
        HCallbackExtensions::NullSafe(m_ActionOnGet, element);
        return element;
    }

    void Release(T* element) {
        if (!element) return;
        HCallbackExtensions::NullSafe(m_ActionOnRelease, element);
        m_Stack.push_back(element);
    }

    int countAll() const { return _countAll; }
    int countInactive() const { return static_cast<int>(m_Stack.size()); }
    int countActive() const { return countAll() - countInactive(); }

private:
    std::vector<T*> m_Stack;  // top is the back
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
    int _countAll = 0;
    std::vector<std::unique_ptr<T>> _owned;
};

template <class T>
class ListPoolH {
public:
    using List = std::vector<T>;

    // An empty list, reused when one has been released.
    static List* Get() { return pool().Get(); }
    // Clears the list and keeps it (and its capacity) for the next Get.
    static void Release(List* toRelease) { pool().Release(toRelease); }

private:
    static void clearList(List* l) { l->clear(); }

    static ObjectPoolH<List>& pool() {
        static ObjectPoolH<List> s_ListPool(HCallback<List*>{}, HCallback<List*>(&ListPoolH::clearList));
        return s_ListPool;
    }
};
