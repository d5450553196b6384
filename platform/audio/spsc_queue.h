#pragma once
// SpscQueue: a fixed-size ring for one producer thread and one consumer thread, without locks and
// without allocation after construction. Push fails (returns false) when the ring is full; the
// producer decides what a dropped item means. Capacity is rounded up to a power of two.
#include <atomic>
#include <cstddef>
#include <vector>

namespace pf {

template <class T>
class SpscQueue {
public:
    explicit SpscQueue(size_t capacity) {
        size_t n = 2;
        while (n < capacity) n <<= 1;
        _items.resize(n);
        _mask = n - 1;
    }

    bool Push(const T& item) {
        const size_t head = _head.load(std::memory_order_relaxed);
        const size_t tail = _tail.load(std::memory_order_acquire);
        if (head - tail > _mask) return false;
        _items[head & _mask] = item;
        _head.store(head + 1, std::memory_order_release);
        return true;
    }

    bool Pop(T& out) {
        const size_t tail = _tail.load(std::memory_order_relaxed);
        const size_t head = _head.load(std::memory_order_acquire);
        if (tail == head) return false;
        out = _items[tail & _mask];
        _tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    size_t capacity() const { return _mask + 1; }
    size_t sizeApprox() const {
        return _head.load(std::memory_order_acquire) - _tail.load(std::memory_order_acquire);
    }

private:
    std::vector<T> _items;
    size_t _mask = 0;
    alignas(64) std::atomic<size_t> _head{0};
    alignas(64) std::atomic<size_t> _tail{0};
};

}  // namespace pf
