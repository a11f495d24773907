#pragma once
#include <bit>
#include <cstdint>

#include "Extended.h"

// The one place where an extended result is rounded: the basic operations,
// the elementary functions and the text conversion hand Pack an exact or
// sticky-truncated significand, and Pack rounds it to nearest, ties to
// even, at 64 bits or at the subnormal grid. Private to platform/rtl.
namespace rtl::extended_internal {

using U128 = unsigned __int128;

inline constexpr std::uint64_t kQuietBit = 0x4000000000000000u;

// The NaN made quiet, its sign and payload kept.
inline Extended Quieted(Extended x) { return Extended::FromBits(x.SignAndExponent(), x.Significand() | kQuietBit); }

inline Extended SignedZero(bool negative) { return Extended::FromBits(negative ? 0x8000 : 0, 0); }
inline Extended SignedInfinity(bool negative) { return negative ? -Extended::Infinity() : Extended::Infinity(); }

// A finite, non-zero value as significand 2^exponent, the significand's top
// bit set (a subnormal operand is normalised here).
struct Unpacked {
    bool negative;
    int exponent;
    std::uint64_t significand;
};

// A normal extended value is significand 2^(biased exponent - 16446); a
// subnormal one significand 2^-16445.
constexpr int kExponentOffset = 16383 + 63;

inline Unpacked Unpack(Extended x) {
    const int biased = x.BiasedExponent();
    std::uint64_t significand = x.Significand();
    int exponent = biased - kExponentOffset;
    if (biased == 0) {
        const int shift = std::countl_zero(significand);
        significand <<= shift;
        exponent = 1 - kExponentOffset - shift;
    }
    return {x.SignBit(), exponent, significand};
}

// value >> shift, with a 1 in the last bit if anything non-zero went.
inline U128 ShiftRightSticky(U128 value, int shift) {
    if (shift <= 0) return value;
    if (shift >= 128) return value != 0 ? 1 : 0;
    const U128 kept = value >> shift;
    return kept | ((kept << shift) != value ? 1 : 0);
}

inline int CountLeadingZeros(U128 value) {
    const auto high = static_cast<std::uint64_t>(value >> 64);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(value));
}

// (-1)^negative significand 2^exponent, rounded once. significand is not
// zero; its last bit may be a sticky bit standing for anything below it, as
// long as at least two bits lie between it and the rounding position.
inline Extended Pack(bool negative, int exponent, U128 significand) {
    const int shift = CountLeadingZeros(significand);
    significand <<= shift;
    int biased = exponent - shift + 64 + kExponentOffset;
    if (biased <= 0) {
        // Subnormal: the last kept bit weighs 2^-16445.
        significand = ShiftRightSticky(significand, 1 - biased);
        biased = 0;
    }
    auto kept = static_cast<std::uint64_t>(significand >> 64);
    const auto rest = static_cast<std::uint64_t>(significand);
    constexpr std::uint64_t half = 0x8000000000000000u;
    // Without a branch on the rounding direction, which is as often up as down.
    const std::uint64_t up = static_cast<std::uint64_t>(rest > half) | (static_cast<std::uint64_t>(rest == half) & kept);
    const std::uint64_t rounded = kept + (up & 1);
    if (rounded < kept) {
        // Carried out of the significand.
        kept = half;
        ++biased;
    } else {
        kept = rounded;
    }
    if (biased == 0 && (kept & half) != 0) biased = 1;  // rounded up to the smallest normal
    if (biased >= 0x7FFF) return SignedInfinity(negative);
    return Extended::FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biased), kept);
}

}  // namespace rtl::extended_internal
