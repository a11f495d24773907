#pragma once
#include <array>
#include <cstdint>

#include "ElementaryTables.h"
#include "ExtendedRounding.h"

// Signed fixed-point numbers for the elementary functions, in two widths
// with one interface: Fixed128 (112 fraction bits, for the fast path) and
// Fixed320 (304 fraction bits, for the accurate path). Both hold values of
// magnitude below 2^15. Sums are exact; a product or quotient is truncated
// toward zero, an error below one unit of the last place. Private to
// platform/rtl.
namespace rtl::fixed_point {

using extended_internal::U128;
using I128 = __int128;

class Fixed128 {
public:
    static constexpr int kFraction = 112;

    constexpr Fixed128() = default;
    static constexpr Fixed128 FromRaw(I128 raw) {
        Fixed128 x;
        x.FRaw = raw;
        return x;
    }
    // The top two limbs of a table constant: the same value at 112 bits.
    static constexpr Fixed128 FromConstant(const elementary_tables::Constant& c) {
        return FromRaw(static_cast<I128>((static_cast<U128>(c.limbs[0]) << 64) | c.limbs[1]));
    }
    static constexpr Fixed128 FromInteger(std::int64_t n) { return FromRaw(static_cast<I128>(n) * (static_cast<I128>(1) << kFraction)); }
    // magnitude 2^exponent, truncated below the last fraction bit; the
    // result's magnitude must stay below 2^15.
    static Fixed128 FromScaled(U128 magnitude, int exponent, bool negative) {
        const int shift = exponent + kFraction;
        const U128 raw = shift >= 0 ? magnitude << shift : (shift > -128 ? magnitude >> -shift : 0);
        return FromRaw(WithSign(raw, negative));
    }
    // A double, exactly as far as its bits reach down to 2^-112; |d| < 2^15.
    static Fixed128 FromDouble(double d) {
        const auto bits = BitCast<std::uint64_t>(d);
        const int biased = static_cast<int>((bits >> 52) & 0x7FF);
        if (biased == 0) return Fixed128();  // zero, or far below 2^-112
        const std::uint64_t significand = (bits & 0x000FFFFFFFFFFFFFu) | 0x0010000000000000u;
        return FromScaled(significand, biased - 1075, (bits >> 63) != 0);
    }
    // A double d with |d| < 2^-49, truncated at 2^-112: one conversion to
    // an integer, where FromDouble takes the double apart.
    static Fixed128 FromSmallDouble(double d) { return FromRaw(static_cast<std::int64_t>(d * 0x1p112)); }
    // The value to 2^-64 as a double, for |value| < 1/2: one integer
    // conversion instead of a 128-bit one.
    double SmallToDouble() const { return static_cast<double>(static_cast<std::int64_t>(FRaw >> 48)) * 0x1p-64; }
    // The value to 2^-48 as a double, for |value| < 2^15.
    double RoughToDouble() const { return static_cast<double>(static_cast<std::int64_t>(FRaw >> 64)) * 0x1p-48; }
    // The value to 2^-78 as a double, for |value| < 2^-15: the error is
    // below 2^-78 + 2^-53 |value|.
    double TinyToDouble() const { return static_cast<double>(static_cast<std::int64_t>(FRaw >> 34)) * 0x1p-78; }

    // c k, for a constant c >= 0, |k| < 2^31 and |c k| < 2^15, with the
    // third limb carried so that the error stays below two units.
    static Fixed128 ConstantTimes(const elementary_tables::Constant& c, std::int64_t k) {
        const I128 high = FromConstant(c).FRaw * k;
        const I128 low = (static_cast<I128>(c.limbs[2]) * k) >> 64;
        return FromRaw(high + low);
    }
    // 1 / n, n > 0.
    static constexpr Fixed128 Reciprocal(std::uint64_t n) { return FromRaw(static_cast<I128>((static_cast<U128>(1) << kFraction) / n)); }
    Fixed128 DividedBy(std::uint64_t n) const { return FromRaw(FRaw / static_cast<I128>(n)); }
    // value / 2, rounded down: an error below one unit.
    Fixed128 Halved() const { return FromRaw(FRaw >> 1); }

    friend Fixed128 operator+(Fixed128 a, Fixed128 b) { return FromRaw(a.FRaw + b.FRaw); }
    friend Fixed128 operator-(Fixed128 a, Fixed128 b) { return FromRaw(a.FRaw - b.FRaw); }
    Fixed128 operator-() const { return FromRaw(-FRaw); }
    friend Fixed128 operator*(Fixed128 a, Fixed128 b) {
        const bool negative = (a.FRaw < 0) != (b.FRaw < 0);
        const U128 product = ProductBits(Magnitude(a.FRaw), Magnitude(b.FRaw));
        const auto value = static_cast<I128>(product);
        return FromRaw(negative ? -value : value);
    }
    // The same products where no sign needs deciding, for the fast paths.
    Fixed128 Squared() const { return FromRaw(static_cast<I128>(ProductBits(Magnitude(FRaw), Magnitude(FRaw)))); }
    // For a, b >= 0.
    static Fixed128 ProductOfNonNegative(Fixed128 a, Fixed128 b) {
        return FromRaw(static_cast<I128>(ProductBits(static_cast<U128>(a.FRaw), static_cast<U128>(b.FRaw))));
    }

    bool Negative() const { return FRaw < 0; }
    // |value| as significand 2^exponent with the top bit set, truncated;
    // the value is not zero.
    void Normalised(U128& significand, int& exponent) const {
        const U128 magnitude = Magnitude(FRaw);
        const int shift = extended_internal::CountLeadingZeros(magnitude);
        significand = magnitude << shift;
        exponent = -kFraction - shift;
    }

private:
    // Signs without branches: the fast paths' reduced arguments and small
    // terms are as often negative as positive.
    static U128 Magnitude(I128 value) {
        const I128 mask = value >> 127;
        return static_cast<U128>((value ^ mask) - mask);
    }
    static I128 WithSign(U128 magnitude, bool negative) {
        const I128 mask = -static_cast<I128>(negative);
        return (static_cast<I128>(magnitude) ^ mask) - mask;
    }
    // Bits 112 .. 239 of the 256-bit product x y.
    static U128 ProductBits(U128 x, U128 y) {
        const auto x1 = static_cast<std::uint64_t>(x >> 64), x0 = static_cast<std::uint64_t>(x);
        const auto y1 = static_cast<std::uint64_t>(y >> 64), y0 = static_cast<std::uint64_t>(y);
        const U128 low = static_cast<U128>(x0) * y0;
        const U128 middle1 = static_cast<U128>(x1) * y0, middle2 = static_cast<U128>(x0) * y1;
        const U128 high = static_cast<U128>(x1) * y1;
        // The product as high:low, then the bits wanted.
        const U128 middle = (low >> 64) + static_cast<std::uint64_t>(middle1) + static_cast<std::uint64_t>(middle2);
        const U128 top = high + (middle1 >> 64) + (middle2 >> 64) + (middle >> 64);
        const U128 bottom = (middle << 64) | static_cast<std::uint64_t>(low);
        return (top << (128 - kFraction)) | (bottom >> kFraction);
    }

    I128 FRaw = 0;
};

// kLimbs 64-bit limbs with 16 integer bits (the sign among them), for the
// accurate paths: FixedWide<5> has 304 fraction bits.
template <int kLimbs>
class FixedWide {
public:
    static constexpr int kFraction = 64 * kLimbs - 16;
    using Limbs = std::array<std::uint64_t, kLimbs>;  // least significant first

    constexpr FixedWide() = default;
    // A table constant to 2^-240 and the limb below it: the same value
    // truncated at 2^-304.
    static constexpr FixedWide FromConstant(const elementary_tables::Constant& c, std::uint64_t nextLimb) {
        static_assert(kLimbs == 5);
        FixedWide x;
        for (int k = 0; k < 4; ++k) x.FLimbs[kLimbs - 1 - k] = c.limbs[k];
        x.FLimbs[0] = nextLimb;
        return x;
    }
    static FixedWide FromInteger(std::int64_t n) {
        FixedWide x;
        const auto magnitude = static_cast<std::uint64_t>(n < 0 ? -n : n);
        x.FLimbs[kLimbs - 1] = magnitude << 48;
        return n < 0 ? -x : x;
    }
    // magnitude 2^exponent, truncated below the last fraction bit.
    static FixedWide FromScaled(U128 magnitude, int exponent, bool negative) {
        FixedWide x;
        const int shift = exponent + kFraction;  // where magnitude's last bit lands
        for (int k = 0; k < kLimbs; ++k) {
            // Limb k holds bits 64k .. 64k + 63.
            const int at = shift - 64 * k;
            if (at >= 0 && at < 64) x.FLimbs[k] |= static_cast<std::uint64_t>(magnitude << at);
            else if (at < 0 && at > -128) x.FLimbs[k] |= static_cast<std::uint64_t>(magnitude >> -at);
        }
        return negative ? -x : x;
    }
    static FixedWide Reciprocal(std::uint64_t n) { return FromInteger(1).DividedBy(n); }
    FixedWide DividedBy(std::uint64_t n) const {
        const bool negative = Negative();
        FixedWide x = negative ? -*this : *this;
        U128 remainder = 0;
        for (int k = kLimbs - 1; k >= 0; --k) {
            const U128 current = (remainder << 64) | x.FLimbs[k];
            x.FLimbs[k] = static_cast<std::uint64_t>(current / n);
            remainder = current % n;
        }
        return negative ? -x : x;
    }
    // Exact, as long as the product stays below 2^15.
    FixedWide TimesInteger(std::int64_t n) const {
        const bool negative = Negative() != (n < 0);
        const FixedWide x = Negative() ? -*this : *this;
        const auto factor = static_cast<std::uint64_t>(n < 0 ? -n : n);
        FixedWide result;
        U128 carry = 0;
        for (int k = 0; k < kLimbs; ++k) {
            const U128 part = static_cast<U128>(x.FLimbs[k]) * factor + carry;
            result.FLimbs[k] = static_cast<std::uint64_t>(part);
            carry = part >> 64;
        }
        return negative ? -result : result;
    }

    friend FixedWide operator+(const FixedWide& a, const FixedWide& b) {
        FixedWide sum;
        U128 carry = 0;
        for (int k = 0; k < kLimbs; ++k) {
            const U128 part = static_cast<U128>(a.FLimbs[k]) + b.FLimbs[k] + carry;
            sum.FLimbs[k] = static_cast<std::uint64_t>(part);
            carry = part >> 64;
        }
        return sum;
    }
    FixedWide operator-() const {
        FixedWide negated;
        U128 carry = 1;
        for (int k = 0; k < kLimbs; ++k) {
            const U128 part = static_cast<U128>(~FLimbs[k]) + carry;
            negated.FLimbs[k] = static_cast<std::uint64_t>(part);
            carry = part >> 64;
        }
        return negated;
    }
    friend FixedWide operator-(const FixedWide& a, const FixedWide& b) { return a + -b; }
    friend FixedWide operator*(const FixedWide& a, const FixedWide& b) {
        const bool negative = a.Negative() != b.Negative();
        const FixedWide x = a.Negative() ? -a : a, y = b.Negative() ? -b : b;
        std::uint64_t product[2 * kLimbs + 1] = {};
        for (int i = 0; i < kLimbs; ++i) {
            U128 carry = 0;
            for (int j = 0; j < kLimbs; ++j) {
                const U128 part = static_cast<U128>(x.FLimbs[i]) * y.FLimbs[j] + product[i + j] + carry;
                product[i + j] = static_cast<std::uint64_t>(part);
                carry = part >> 64;
            }
            product[i + kLimbs] = static_cast<std::uint64_t>(carry);
        }
        // Bits kFraction .. kFraction + 64 kLimbs - 1: kLimbs - 1 limbs and 48 bits up.
        FixedWide result;
        for (int k = 0; k < kLimbs; ++k) result.FLimbs[k] = (product[k + kLimbs - 1] >> 48) | (product[k + kLimbs] << 16);
        return negative ? -result : result;
    }

    bool Negative() const { return (FLimbs[kLimbs - 1] >> 63) != 0; }
    // |value| 2^kFraction, least significant limb first.
    Limbs Magnitude() const { return Negative() ? (-*this).FLimbs : FLimbs; }

private:
    Limbs FLimbs = {};
};

using Fixed320 = FixedWide<5>;

}  // namespace rtl::fixed_point
