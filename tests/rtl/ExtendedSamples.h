#pragma once
// Extended operands drawn to hit what breaks software floating point:
// exponents at the ends of the range and around the bias, significands with
// runs of ones or a single bit, pairs with exponent gaps around 63..66 and
// near-equal values for cancellation, zeros, infinities and NaNs. Shared by
// the differential test and its fuzz target.
#include <cstdint>

#include "Extended.h"

namespace extended_samples {

// Any source of 64-bit words: a generator in the test, the fuzzer's bytes.
template <class Words>
rtl::Extended Operand(Words& next) {
    const std::uint64_t choice = next();
    std::uint64_t significand = next();
    int biased = 0;
    switch (choice % 8) {
        case 0: biased = 0; break;                                          // subnormal
        case 1: biased = 1 + static_cast<int>((choice >> 8) % 3); break;    // the smallest normals
        case 2: biased = 32766 - static_cast<int>((choice >> 8) % 3); break;  // the largest
        case 3: biased = static_cast<int>((choice >> 8) % 32767); break;    // anywhere
        default: biased = 16383 - 70 + static_cast<int>((choice >> 8) % 140); break;  // around 1
    }
    switch ((choice >> 24) % 6) {
        case 0: significand = 0x8000000000000000u | ((choice >> 32) % 16); break;
        case 1: significand = ~std::uint64_t{0} - ((choice >> 32) % 16); break;
        case 2: significand &= ~((std::uint64_t{1} << ((choice >> 32) % 60)) - 1); break;  // few low bits
        default: break;
    }
    if (biased == 0) significand &= 0x7FFFFFFFFFFFFFFFu;
    else significand |= 0x8000000000000000u;
    const auto sign = static_cast<std::uint16_t>((choice >> 40) & 1 ? 0x8000 : 0);
    switch ((choice >> 48) % 64) {
        case 0: return rtl::Extended::FromBits(sign, 0);
        case 1: return rtl::Extended::FromBits(sign | 0x7FFF, 0x8000000000000000u);
        case 2: return rtl::Extended::FromBits(sign | 0x7FFF, significand | 0xC000000000000000u);  // quiet NaN
        case 3: return rtl::Extended::FromBits(sign | 0x7FFF, (significand | 0x8000000000000000u | 1) & ~0x4000000000000000u);
        default: return rtl::Extended::FromBits(static_cast<std::uint16_t>(sign | biased), significand);
    }
}

// A second operand related to the first: equal, a few units apart, or its
// exponent a small or a 62..66 gap away.
template <class Words>
rtl::Extended Partner(rtl::Extended a, Words& next) {
    const std::uint64_t choice = next();
    const int biased = a.BiasedExponent();
    if (choice % 5 == 0 || biased == 0 || biased == 0x7FFF) return Operand(next);
    if (choice % 5 == 1) return (choice >> 8) & 1 ? a : -a;
    int gap = static_cast<int>((choice >> 8) % 140) - 70;
    if ((choice >> 16) & 1) gap = 62 + static_cast<int>((choice >> 17) % 5);
    if ((choice >> 20) & 1) gap = -gap;
    const int other = biased + gap;
    if (other < 1 || other > 32766) return Operand(next);
    std::uint64_t significand = a.Significand();
    if (choice % 5 == 2) significand += static_cast<std::uint64_t>((choice >> 24) % 9) - 4;
    else if (choice % 5 == 3) significand = next();
    significand |= 0x8000000000000000u;
    const auto sign = static_cast<std::uint16_t>((choice >> 40) & 1 ? 0x8000 : 0);
    return rtl::Extended::FromBits(static_cast<std::uint16_t>(sign | other), significand);
}

// A value to convert to an integer: near a half, near +-2^31 and +-2^63.
template <class Words>
rtl::Extended NearIntegerEdges(Words& next) {
    const std::uint64_t choice = next();
    int biased = 16383 - 3 + static_cast<int>((choice >> 8) % 70);
    if (choice % 4 == 1) biased = 16383 + 30 + static_cast<int>((choice >> 8) % 3);
    if (choice % 4 == 2) biased = 16383 + 62 + static_cast<int>((choice >> 8) % 3);
    std::uint64_t significand = next() | 0x8000000000000000u;
    if ((choice >> 16) & 1) {
        // Whole or a half: only bits above the binary point, and maybe the one after it.
        const int fraction = 16383 + 63 - biased;
        if (fraction > 0 && fraction < 64) significand = (significand >> fraction << fraction) | ((choice >> 17) & 1 ? std::uint64_t{1} << (fraction - 1) : 0);
    }
    if ((choice >> 18) % 8 == 0) significand = 0x8000000000000000u + ((choice >> 24) % 3) - 1;
    significand |= 0x8000000000000000u;
    return rtl::Extended::FromBits(static_cast<std::uint16_t>(((choice >> 40) & 1 ? 0x8000 : 0) | biased), significand);
}

// A double's bits, half of them near the ends of the double's range.
template <class Words>
std::uint64_t DoubleBits(Words& next) {
    const std::uint64_t bits = next();
    switch (bits % 4) {
        case 0: return (bits & 0x800FFFFFFFFFFFFFu) | (static_cast<std::uint64_t>((bits >> 20) % 3) << 52);  // subnormal, smallest normals
        case 1: return (bits & 0x800FFFFFFFFFFFFFu) | (static_cast<std::uint64_t>(0x7FE - (bits >> 20) % 2) << 52);  // largest
        default: return bits;
    }
}

}  // namespace extended_samples
