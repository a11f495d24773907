#include "FloatingPointSettings.h"

#include <cfenv>
#include <cstdint>

namespace rtl {

void InitFloatingPoint() {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
#if defined(__x86_64__) || defined(__i386__)
    // x87: all six faults masked (0x3F), 64-bit significand (0x300), round to
    // nearest (0). The program's own numbers no longer pass through the x87
    // unit (rtl::Extended is integer arithmetic), but the toolkit's and the
    // C library's long doubles do, and Windows starts programs with a 53-bit
    // significand, Linux with 64: set here rather than trusted.
    const std::uint16_t word = 0x037F;
    asm volatile("fldcw %0" : : "m"(word));
#endif
}

}  // namespace rtl
