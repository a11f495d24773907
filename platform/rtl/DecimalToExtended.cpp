#include "DecimalToExtended.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ExtendedRounding.h"

namespace rtl {

namespace {

using extended_internal::Pack;
using extended_internal::SignedInfinity;
using extended_internal::SignedZero;
using extended_internal::U128;

// A binary80 midpoint between two neighbours has at most 11 515 significant
// decimal digits (the subnormal ones: an odd multiple of 2^-16446 below
// 2^-16382). So only whether anything follows the first kKeptDigits matters:
// a last digit 1 in their place stands for it.
constexpr std::size_t kKeptDigits = 11600;

// Unsigned integers of any size, limbs least significant first, no leading
// zero limbs.
class Natural {
public:
    explicit Natural(std::uint64_t value = 0) {
        if (value != 0) FLimbs.push_back(value);
    }

    void MultiplyAdd(std::uint64_t factor, std::uint64_t addend) {
        U128 carry = addend;
        for (std::uint64_t& limb : FLimbs) {
            const U128 part = static_cast<U128>(limb) * factor + carry;
            limb = static_cast<std::uint64_t>(part);
            carry = part >> 64;
        }
        if (carry != 0) FLimbs.push_back(static_cast<std::uint64_t>(carry));
    }
    void MultiplyByPowerOfTen(int exponent) {
        for (; exponent >= 19; exponent -= 19) MultiplyAdd(10000000000000000000u, 0);
        std::uint64_t rest = 1;
        for (; exponent > 0; --exponent) rest *= 10;
        MultiplyAdd(rest, 0);
    }
    void ShiftLeft(int bits) {
        if (FLimbs.empty() || bits == 0) return;
        const int limbs = bits / 64, within = bits % 64;
        if (within != 0) {
            std::uint64_t carry = 0;
            for (std::uint64_t& limb : FLimbs) {
                const std::uint64_t next = limb >> (64 - within);
                limb = (limb << within) | carry;
                carry = next;
            }
            if (carry != 0) FLimbs.push_back(carry);
        }
        FLimbs.insert(FLimbs.begin(), static_cast<std::size_t>(limbs), 0);
    }
    void ShiftRightOne() {
        for (std::size_t k = 0; k < FLimbs.size(); ++k) {
            FLimbs[k] >>= 1;
            if (k + 1 < FLimbs.size()) FLimbs[k] |= FLimbs[k + 1] << 63;
        }
        Trim();
    }
    // *this -= other, other <= *this.
    void Subtract(const Natural& other) {
        std::uint64_t borrow = 0;
        for (std::size_t k = 0; k < FLimbs.size(); ++k) {
            const std::uint64_t subtrahend = k < other.FLimbs.size() ? other.FLimbs[k] : 0;
            const U128 difference = static_cast<U128>(FLimbs[k]) - subtrahend - borrow;
            FLimbs[k] = static_cast<std::uint64_t>(difference);
            borrow = (difference >> 64) != 0 ? 1 : 0;
        }
        Trim();
    }
    friend bool operator<(const Natural& a, const Natural& b) {
        if (a.FLimbs.size() != b.FLimbs.size()) return a.FLimbs.size() < b.FLimbs.size();
        for (std::size_t k = a.FLimbs.size(); k-- > 0;)
            if (a.FLimbs[k] != b.FLimbs[k]) return a.FLimbs[k] < b.FLimbs[k];
        return false;
    }
    bool IsZero() const { return FLimbs.empty(); }
    int BitLength() const {
        if (FLimbs.empty()) return 0;
        return static_cast<int>(64 * FLimbs.size()) - std::countl_zero(FLimbs.back());
    }
    // The top 128 bits (the value shifted right so that they fit), and
    // whether any bit below them is set.
    U128 Top128(int& shift, bool& rest) const {
        const int length = BitLength();
        shift = std::max(0, length - 128);
        U128 top = 0;
        rest = false;
        for (std::size_t k = FLimbs.size(); k-- > 0;) {
            const int at = static_cast<int>(64 * k) - shift;  // where limb k's bit 0 lands
            if (at >= 0) {
                top |= static_cast<U128>(FLimbs[k]) << at;
            } else if (at > -64) {
                top |= static_cast<U128>(FLimbs[k] >> -at);
                rest = rest || (FLimbs[k] << (64 + at)) != 0;
            } else {
                rest = rest || FLimbs[k] != 0;
            }
        }
        return top;
    }

private:
    void Trim() {
        while (!FLimbs.empty() && FLimbs.back() == 0) FLimbs.pop_back();
    }
    std::vector<std::uint64_t> FLimbs;
};

Natural FromDigits(std::string_view digits) {
    Natural n;
    std::size_t k = 0;
    while (k < digits.size()) {
        std::uint64_t chunk = 0, factor = 1;
        for (int taken = 0; taken < 19 && k < digits.size(); ++taken, ++k) {
            chunk = chunk * 10 + static_cast<std::uint64_t>(digits[k] - '0');
            factor *= 10;
        }
        n.MultiplyAdd(factor, chunk);
    }
    return n;
}

// floor(numerator / denominator) for a quotient below 2^128, and whether a
// remainder is left, by binary long division: 128 steps of compare and
// subtract, enough for the 128 bits the rounding needs.
U128 Divide(Natural numerator, Natural denominator, bool& rest) {
    denominator.ShiftLeft(127);
    U128 quotient = 0;
    for (int bit = 127; bit >= 0; --bit) {
        if (!(numerator < denominator)) {
            numerator.Subtract(denominator);
            quotient |= static_cast<U128>(1) << bit;
        }
        denominator.ShiftRightOne();
    }
    rest = !numerator.IsZero();
    return quotient;
}

}  // namespace

Extended DecimalToExtended(bool negative, std::string_view digits, int scale) {
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == '0') {
        digits.remove_suffix(1);
        ++scale;
    }
    if (digits.empty()) return SignedZero(negative);
    // The value lies in [10^(order - 1), 10^order).
    const long order = static_cast<long>(digits.size()) + scale;
    if (order > 4933) return SignedInfinity(negative);  // above 1.19e4932
    if (order < -4951) return SignedZero(negative);  // below 10^-4952, under half the smallest subnormal value

    std::string kept;
    if (digits.size() > kKeptDigits) {
        // The dropped digits end in a non-zero one: a 1 after the kept ones.
        kept.assign(digits.substr(0, kKeptDigits));
        kept += '1';
        scale += static_cast<int>(digits.size() - kKeptDigits) - 1;
        digits = kept;
    }

    Natural n = FromDigits(digits);
    if (scale >= 0) {
        n.MultiplyByPowerOfTen(scale);
        int shift = 0;
        bool rest = false;
        const U128 top = n.Top128(shift, rest);
        return Pack(negative, shift, top | (rest ? 1 : 0));
    }
    Natural power(1);
    power.MultiplyByPowerOfTen(-scale);
    // n 2^k / 10^-scale in [2^126, 2^128): 62 bits below the rounding
    // position, then the sticky remainder.
    const int k = power.BitLength() - n.BitLength() + 127;
    if (k >= 0) n.ShiftLeft(k);
    else power.ShiftLeft(-k);
    bool rest = false;
    const U128 quotient = Divide(std::move(n), std::move(power), rest);
    return Pack(negative, -k, quotient | (rest ? 1 : 0));
}

}  // namespace rtl
