#pragma once
#include <new>

namespace rtl {

// What operator new throws, through the handler below, when memory runs
// out: a std::bad_alloc, as operator new must throw, that also knows the
// code address that asked for the memory, for the reports that print it.
class OutOfMemoryError : public std::bad_alloc {
public:
    explicit OutOfMemoryError(void* address) noexcept : FAddress(address) {}
    void* Address() const noexcept { return FAddress; }

private:
    void* FAddress;
};

// Installs the new-handler that throws OutOfMemoryError with the return
// address of the code that called operator new.
void InstallOutOfMemoryHandler();

}  // namespace rtl
