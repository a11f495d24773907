#include "StepTables.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "ElementaryTables.h"

namespace growth {

namespace {

namespace tables = rtl::elementary_tables;

using U128 = unsigned __int128;

// |c| 2^240 as four limbs, most significant first, and its sign.
struct Magnitude {
    std::array<std::uint64_t, 4> limbs;
    bool negative;
};

Magnitude MagnitudeOf(const tables::Constant& c) {
    Magnitude m{{c.limbs[0], c.limbs[1], c.limbs[2], c.limbs[3]}, (c.limbs[0] >> 63) != 0};
    if (m.negative) {
        U128 carry = 1;
        for (int k = 3; k >= 0; --k) {
            const U128 part = static_cast<U128>(~m.limbs[static_cast<std::size_t>(k)]) + carry;
            m.limbs[static_cast<std::size_t>(k)] = static_cast<std::uint64_t>(part);
            carry = part >> 64;
        }
    }
    return m;
}

int TopBitOf(const Magnitude& m) {
    for (int k = 0; k < 4; ++k)
        if (m.limbs[static_cast<std::size_t>(k)] != 0)
            return 255 - 64 * k - std::countl_zero(m.limbs[static_cast<std::size_t>(k)]);
    return -1;
}

// Bits from..from + count - 1 (bit 0 the last), count <= 53, as an integer.
std::uint64_t BitsOf(const Magnitude& m, int from, int count) {
    std::uint64_t value = 0;
    for (int b = from + count - 1; b >= from; --b) {
        value <<= 1;
        if (b >= 0) value |= (m.limbs[static_cast<std::size_t>(3 - b / 64)] >> (b % 64)) & 1;
    }
    return value;
}

// A table constant (value 2^240 as 256-bit two's complement, most
// significant limb first) as h + l: its top 53 significant bits and the next
// `lowBits` bits, truncated, exactly; the top `highBits` bits alone when
// highBits < 53, so that small integer multiples of h are exact.
DoubleDouble ConstantAsDoubles(const tables::Constant& c, int highBits = 53, int lowBits = 53) {
    const Magnitude m = MagnitudeOf(c);
    const int top = TopBitOf(m);
    if (top < 0) return {0, 0};
    const double sign = m.negative ? -1.0 : 1.0;
    const int highFrom = top - highBits + 1, lowFrom = highFrom - lowBits;
    const double h = sign * std::ldexp(static_cast<double>(BitsOf(m, highFrom, highBits)), highFrom - 240);
    const double l = sign * std::ldexp(static_cast<double>(BitsOf(m, lowFrom, lowBits)), lowFrom - 240);
    return {h, l};
}

// The bits of c below the first `bits` + 53 (for a third double).
double ConstantRemainder(const tables::Constant& c, int bits) {
    const Magnitude m = MagnitudeOf(c);
    const int from = TopBitOf(m) - bits + 1 - 53;
    return (m.negative ? -1.0 : 1.0) * std::ldexp(static_cast<double>(BitsOf(m, from, 53)), from - 240);
}

// a b = p + e exactly, for |a|, |b| below 2^995 (Veltkamp's split, Dekker's
// product: no fused multiply-add is needed).
DoubleDouble Split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double h = c - (c - a);
    return {h, a - h};
}
DoubleDouble TwoProduct(double a, double b) {
    const double p = a * b;
    const DoubleDouble x = Split(a), y = Split(b);
    return {p, ((x.h * y.h - p) + x.h * y.l + x.l * y.h) + x.l * y.l};
}

StepTables MakeStepTables() {
    StepTables t{};
    t.third.h = 1.0 / 3;
    const DoubleDouble threeH = TwoProduct(3, t.third.h);
    t.third.l = ((1.0 - threeH.h) - threeH.l) / 3;  // 1 - 3 h exactly (2^-54), over 3
    t.ln2 = ConstantAsDoubles(tables::kLn2, 42);
    t.ln2By65536 = ConstantAsDoubles(tables::kLn2By65536, 26);
    t.ln2By65536Third = ConstantRemainder(tables::kLn2By65536, 26 + 53);
    t.ln2By256 = ConstantAsDoubles(tables::kLn2By256, 34);
    t.ln2By256Third = ConstantRemainder(tables::kLn2By256, 34 + 53);
    for (int i = 0; i < 193; ++i) {
        t.coarse[i] = {static_cast<double>(tables::kLnTable[i].reciprocal) * 0x1p-16, ConstantAsDoubles(tables::kLnTable[i].minusLnC)};
        t.fine[i] = {static_cast<double>(tables::kLnFineTable[i].reciprocal) * 0x1p-24,
                     ConstantAsDoubles(tables::kLnFineTable[i].minusLnC)};
    }
    for (int j = 0; j < 256; ++j) {
        t.exp2[j] = ConstantAsDoubles(tables::kExp2Table[j]);
        t.exp2Fine[j] = ConstantAsDoubles(tables::kExp2FineTable[j]);
    }
    return t;
}

}  // namespace

const StepTables& StepTablesOnce() {
    static const StepTables tables = MakeStepTables();
    return tables;
}

}  // namespace growth
