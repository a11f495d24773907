#pragma once
// While a RefusedAllocations lives, operator new finds no memory for a
// request of at least the given size, as when memory has run out: it calls
// the new-handler if one is installed and otherwise throws std::bad_alloc.
// Smaller requests are served as usual. The test binary replaces operator
// new and delete for this (RefusedAllocations.cpp).
#include <cstddef>

class RefusedAllocations {
public:
    explicit RefusedAllocations(std::size_t fromSize);
    ~RefusedAllocations();
    RefusedAllocations(const RefusedAllocations&) = delete;
    RefusedAllocations& operator=(const RefusedAllocations&) = delete;
};
