#include <gtest/gtest.h>

#include "CodeLocation.h"
#include "OutOfMemory.h"

#if defined(__SANITIZE_ADDRESS__)
#define GROWTH_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GROWTH_UNDER_ASAN 1
#endif
#endif

namespace {

// Asks operator new for more memory than any machine has.
[[gnu::noinline]] void AskForTooMuch() {
    void* volatile memory = ::operator new(static_cast<std::size_t>(-1) / 2);
    ::operator delete(memory);
}

}  // namespace

TEST(OutOfMemory, OperatorNewThrowsABadAllocThatNamesTheCodeThatAsked) {
#ifdef GROWTH_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer's operator new ends the process instead of calling the new-handler";
#endif
    const std::new_handler previous = std::get_new_handler();
    rtl::InstallOutOfMemoryHandler();
    void* address = nullptr;
    bool caughtAsBadAlloc = false;
    try {
        AskForTooMuch();
    } catch (const std::bad_alloc& error) {
        caughtAsBadAlloc = true;
        if (const auto* outOfMemory = dynamic_cast<const rtl::OutOfMemoryError*>(&error))
            address = outOfMemory->Address();
    }
    std::set_new_handler(previous);
    ASSERT_TRUE(caughtAsBadAlloc);
#ifdef __EMSCRIPTEN__
    // WebAssembly's stack cannot be walked: the error names no code.
    EXPECT_EQ(address, nullptr);
    return;
#endif
    ASSERT_NE(address, nullptr);
    // The address lies in this program, in the function that asked, not in
    // the C++ library's operator new.
    const auto found = rtl::LocateCode(address);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->inProgram);
    const auto offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(&AskForTooMuch);
    EXPECT_LT(offset, 256u) << "a return address inside AskForTooMuch";
}
