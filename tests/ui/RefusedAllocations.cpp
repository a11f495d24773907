#include "RefusedAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// 0: nothing is refused.
std::atomic<std::size_t> refusedFrom{0};

}  // namespace

RefusedAllocations::RefusedAllocations(std::size_t fromSize) { refusedFrom = fromSize; }
RefusedAllocations::~RefusedAllocations() { refusedFrom = 0; }

// The replacements serve the whole process (the binary exports them), and
// every form that allocates or frees without alignment is replaced, so that
// memory always meets the same pair, whoever allocates and whoever frees.
void* operator new(std::size_t size) {
    if (size == 0) size = 1;
    for (;;) {
        const std::size_t limit = refusedFrom.load(std::memory_order_relaxed);
        if (void* memory = limit != 0 && size >= limit ? nullptr : std::malloc(size)) return memory;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return ::operator new(size, nothrow); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
