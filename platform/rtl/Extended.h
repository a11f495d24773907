#pragma once
#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>

// The extended format: a sign, a 15-bit biased exponent and a 64-bit
// significand with an explicit integer bit, as the x87 unit of x86
// processors stores it. Every operation rounds its exact result once, to
// nearest with ties to even, at a 64-bit significand, with gradual
// underflow, exactly as the x87 unit does with its precision set to 64 bits
// and every fault masked: the same bits on every processor and with every
// compiler, since the work is done on 64-bit integers only.
//
// Faults are not reported here: an invalid operation gives a NaN, a
// division by zero or an overflow an infinity. FloatMath.h checks operands
// and results and raises the program's errors.
//
// Only canonical encodings are made: a normal number has its integer bit
// set and an exponent of 1 to 32766, a subnormal number or zero the
// exponent 0 and the integer bit clear, an infinity the exponent 32767 and
// the significand 2^63, a NaN the exponent 32767 and the two top bits set.
namespace rtl {

// std::bit_cast, which the C++ library of the browser build (emscripten's
// libc++ 14) does not have yet.
template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}

class Extended {
public:
    constexpr Extended() = default;  // +0

    // Exact: every double and every integer of up to 64 bits is an
    // extended value. A double's NaN keeps its payload and becomes quiet.
    constexpr Extended(double value);  // NOLINT(google-explicit-constructor): a double is an extended value
    template <std::integral Integer>
    constexpr Extended(Integer value);  // NOLINT(google-explicit-constructor): so is an integer

    static constexpr Extended FromBits(std::uint16_t signAndExponent, std::uint64_t significand) {
        Extended x;
        x.FSignAndExponent = signAndExponent;
        x.FSignificand = significand;
        return x;
    }
    static constexpr Extended Infinity() { return FromBits(0x7FFF, 0x8000000000000000u); }
    // The NaN that an invalid operation gives (the x87's "indefinite").
    static constexpr Extended DefaultNaN() { return FromBits(0xFFFF, 0xC000000000000000u); }
    // The largest finite value, (2 - 2^-63) 2^16383.
    static constexpr Extended Max() { return FromBits(0x7FFE, ~std::uint64_t{0}); }
    // The smallest positive normal value, 2^-16382.
    static constexpr Extended MinNormal() { return FromBits(0x0001, 0x8000000000000000u); }

    constexpr std::uint16_t SignAndExponent() const { return FSignAndExponent; }
    constexpr std::uint64_t Significand() const { return FSignificand; }
    constexpr int BiasedExponent() const { return FSignAndExponent & 0x7FFF; }

    constexpr bool SignBit() const { return (FSignAndExponent & 0x8000) != 0; }
    constexpr bool IsNaN() const { return BiasedExponent() == 0x7FFF && (FSignificand << 1) != 0; }
    constexpr bool IsInfinite() const { return BiasedExponent() == 0x7FFF && (FSignificand << 1) == 0; }
    constexpr bool IsFinite() const { return BiasedExponent() != 0x7FFF; }
    constexpr bool IsZero() const { return BiasedExponent() == 0 && FSignificand == 0; }

    // Rounded to nearest, ties to even, at the double's 53 bits, with
    // gradual underflow; beyond the largest double, an infinity.
    double ToDouble() const;

    constexpr Extended operator-() const { return FromBits(FSignAndExponent ^ 0x8000, FSignificand); }
    constexpr Extended operator+() const { return *this; }

    friend Extended operator+(Extended a, Extended b);
    friend Extended operator-(Extended a, Extended b);
    friend Extended operator*(Extended a, Extended b);
    friend Extended operator/(Extended a, Extended b);
    Extended& operator+=(Extended b) { return *this = *this + b; }
    Extended& operator-=(Extended b) { return *this = *this - b; }
    Extended& operator*=(Extended b) { return *this = *this * b; }
    Extended& operator/=(Extended b) { return *this = *this / b; }

    // IEEE comparisons: a NaN is unordered with everything, +0 equals -0.
    friend bool operator==(Extended a, Extended b);
    friend std::partial_ordering operator<=>(Extended a, Extended b);

private:
    std::uint16_t FSignAndExponent = 0;
    std::uint64_t FSignificand = 0;
};

// Whether both hold the same encoding (a NaN is identical to itself).
constexpr bool Identical(Extended a, Extended b) {
    return a.SignAndExponent() == b.SignAndExponent() && a.Significand() == b.Significand();
}

constexpr Extended Abs(Extended x) { return Extended::FromBits(x.SignAndExponent() & 0x7FFF, x.Significand()); }

// x 2^n, rounded once (only a subnormal result can be inexact); a NaN
// becomes quiet.
Extended Scale(Extended x, int n);

// The nearest integer, an exact half to the even one; Trunc drops the
// fraction. Infinities and zeros stay as they are, a NaN becomes quiet.
Extended RoundToIntegral(Extended x);
Extended Trunc(Extended x);

// The nearest integer, an exact half to the even one, as the x87 unit
// stores it: a NaN or a value whose rounded result lies outside the type's
// range gives the "integer indefinite", the most negative value.
std::int64_t ToInt64(Extended x);
std::int32_t ToInt32(Extended x);

// --- exact conversions, defined here so that constants can be constexpr ---

constexpr Extended::Extended(double value) {
    const auto bits = BitCast<std::uint64_t>(value);
    const auto sign = static_cast<std::uint16_t>((bits >> 48) & 0x8000);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & 0x000FFFFFFFFFFFFFu;
    if (exponent == 0x7FF) {
        // Infinity, or a NaN made quiet with its payload kept.
        FSignAndExponent = static_cast<std::uint16_t>(sign | 0x7FFF);
        FSignificand = 0x8000000000000000u | (fraction << 11) | (fraction != 0 ? 0x4000000000000000u : 0);
    } else if (exponent == 0) {
        if (fraction == 0) {
            FSignAndExponent = sign;
        } else {
            // A subnormal double is fraction 2^-1074: normal in extended.
            const int shift = std::countl_zero(fraction);
            FSignificand = fraction << shift;
            FSignAndExponent = static_cast<std::uint16_t>(sign | (16383 - 1074 + 63 - shift));
        }
    } else {
        FSignificand = 0x8000000000000000u | (fraction << 11);
        FSignAndExponent = static_cast<std::uint16_t>(sign | (exponent - 1023 + 16383));
    }
}

template <std::integral Integer>
constexpr Extended::Extended(Integer value) {
    static_assert(sizeof(Integer) <= 8, "integers of up to 64 bits");
    if (value == 0) return;
    bool negative = false;
    std::uint64_t magnitude = 0;
    if constexpr (std::signed_integral<Integer>) {
        negative = value < 0;
        magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    } else {
        magnitude = value;
    }
    const int shift = std::countl_zero(magnitude);
    FSignificand = magnitude << shift;
    FSignAndExponent = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (16383 + 63 - shift));
}

}  // namespace rtl
