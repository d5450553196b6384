/*
 * The replaced operators new pass each request through Count, which adds to process-wide totals
 * only while a CountAllocations scope has switched counting on. Allocations of other threads are
 * therefore included, direct malloc calls are not, and scopes must not overlap, since they share
 * one switch and one pair of totals. Memory comes from malloc or aligned_alloc, so plain free
 * serves every operator delete.
 */
#include "support/counting_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
std::atomic<long long> g_bytes{0};

void Count(std::size_t size) {
    if (!g_counting.load(std::memory_order_relaxed)) return;
    g_allocations.fetch_add(1);
    g_bytes.fetch_add(static_cast<long long>(size));
}

void* Allocate(std::size_t size) {
    Count(size);
    // malloc(0) may return null, which would look like exhausted memory here, so an empty request
    // takes one byte; Count has still recorded 0.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Count(size);
    const std::size_t a = static_cast<std::size_t>(align);
    // C11 asks aligned_alloc for a size that is a multiple of the alignment, so 100 bytes at 64
    // are rounded up to 128.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

void* AllocateNoThrow(std::size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

namespace testsupport {

CountAllocations::CountAllocations() {
    g_allocations = 0;
    g_bytes = 0;
    // Switched on last, so that nothing is counted before both totals are back at zero.
    g_counting = true;
}
CountAllocations::~CountAllocations() {
    g_counting = false;
}
long CountAllocations::count() const {
    return g_allocations.load();
}
long long CountAllocations::bytes() const {
    return g_bytes.load();
}

}  // namespace testsupport

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return AllocateAligned(size, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
