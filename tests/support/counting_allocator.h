#pragma once
// Counts calls of the global allocation functions (and their bytes) while a CountAllocations scope is alive.
// counting_allocator.cpp replaces operator new/delete for the whole program, so it belongs only in
// test programs of their own that prove a hot path allocates nothing.
namespace testsupport {

class CountAllocations {
public:
    CountAllocations();  // resets the count and starts counting
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;

    long count() const;       // allocations since the scope began
    long long bytes() const;  // the bytes they asked for
};

}  // namespace testsupport
