#include "ProcessorFeatures.h"

#include <cstdint>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace growth {

namespace {

#if defined(__x86_64__)
// The register state the system saves (XCR0), read with XGETBV, which exists
// where CPUID says OSXSAVE. Inline assembly, since the intrinsic would need
// the compiler's option for XSAVE, which the baseline lacks.
std::uint64_t SavedRegisterState() {
    std::uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

ProcessorFeatures Ask() {
    ProcessorFeatures f;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_max(0, nullptr) < 7) return f;
    __cpuid_count(1, 0, a, b, c, d);
    const bool osxsave = (c >> 27) & 1, avx = (c >> 28) & 1, fma = (c >> 12) & 1;
    if (!osxsave || !avx) return f;
    const std::uint64_t saved = SavedRegisterState();
    const bool ymmSaved = (saved & 0x6) == 0x6;             // SSE and AVX state
    const bool zmmSaved = ymmSaved && (saved & 0xE0) == 0xE0;  // opmask, upper ZMM0-15, ZMM16-31
    __cpuid_count(7, 0, a, b, c, d);
    const bool avx2 = (b >> 5) & 1, avx512f = (b >> 16) & 1, avx512dq = (b >> 17) & 1, avx512vl = (b >> 31) & 1;
    f.avx2 = ymmSaved && avx2 && fma;
    f.avx512 = f.avx2 && zmmSaved && avx512f && avx512dq && avx512vl;
    return f;
}
#else
ProcessorFeatures Ask() { return {}; }
#endif

}  // namespace

const ProcessorFeatures& ProcessorFeaturesOnce() {
    static const ProcessorFeatures features = Ask();
    return features;
}

}  // namespace growth
