// Fuzzes the software extended type against the x87 unit: the input's
// 64-bit words draw operands as the differential test does, and every
// operation and conversion must give the hardware's bits.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ExtendedSamples.h"
#include "ExtendedTesting.h"
#include "FloatingPointSettings.h"

using extended_testing::FromLongDouble;
using extended_testing::HardwareInt64;
using extended_testing::HardwareRint;
using extended_testing::HardwareScale;
using extended_testing::ToLongDouble;
using rtl::Extended;

namespace {

// The input as 64-bit words, then zeros.
class Words {
public:
    Words(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    // With 11 bytes of input, the first word takes 8, the second the last 3 with its other bytes
    // zero, and later ones are 0. FAt runs on past the end, so it is compared with FSize before
    // the unsigned subtraction, which would otherwise wrap.
    std::uint64_t operator()() {
        std::uint64_t word = 0;
        const std::size_t n = FAt < FSize ? std::min<std::size_t>(8, FSize - FAt) : 0;
        if (n != 0) std::memcpy(&word, FData + FAt, n);
        FAt += 8;
        return word;
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize, FAt = 0;
};

void Require(bool same) {
    // Unlike assert, abort also stops the run in builds that define NDEBUG, and the fuzzer records
    // the input.
    if (!same) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rtl::InitFloatingPoint();
    Words words(data, size);
    const Extended a = extended_samples::Operand(words);
    const Extended b = extended_samples::Partner(a, words);
    const long double x = ToLongDouble(a), y = ToLongDouble(b);
    Require(rtl::Identical(a + b, FromLongDouble(x + y)));
    Require(rtl::Identical(a - b, FromLongDouble(x - y)));
    Require(rtl::Identical(a * b, FromLongDouble(x * y)));
    Require(rtl::Identical(a / b, FromLongDouble(x / y)));
    // With a NaN operand the hardware finds all three comparisons false, and the software must
    // agree.
    Require((a < b) == (x < y) && (a == b) == (x == y) && (a <= b) == (x <= y));
    Require(rtl::ToInt64(a) == HardwareInt64(x));
    Require(rtl::Identical(rtl::RoundToIntegral(a), FromLongDouble(HardwareRint(x))));
    const double ours = a.ToDouble(), hardware = static_cast<double>(x);
    // Comparing bytes tells -0 from +0 and lets equal NaNs match, which == would not.
    Require(std::memcmp(&ours, &hardware, sizeof ours) == 0);
    // From -35000 to 34999: wide enough to push any finite nonzero operand past either end of the
    // extended range.
    const int exponent = static_cast<int>(words() % 70000) - 35000;
    Require(rtl::Identical(rtl::Scale(a, exponent), FromLongDouble(HardwareScale(x, exponent))));
    return 0;
}
