#include "FloatingPointSettings.h"

#include <cfenv>
#include <cstdint>

namespace rtl {

void InitFloatingPoint() {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
    // x87: all six faults masked (0x3F), 64-bit significand (0x300), round to
    // nearest (0). Set here rather than trusted: Windows starts programs
    // with a 53-bit significand, Linux with 64.
    const std::uint16_t word = 0x037F;
    asm volatile("fldcw %0" : : "m"(word));
}

}  // namespace rtl
