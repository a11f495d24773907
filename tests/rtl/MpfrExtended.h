#pragma once
// MPFR as the reference of the extended format: values moved in and out
// exactly, and results rounded as the format rounds them (64 bits, its
// exponent range, gradual underflow). For the accuracy tests.
#include <mpfr.h>

#include <cstdint>
#include <functional>

#include "Extended.h"

namespace mpfr_extended {

class Mpfr {
public:
    explicit Mpfr(mpfr_prec_t bits = 256) { mpfr_init2(FValue, bits); }
    ~Mpfr() { mpfr_clear(FValue); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
    mpfr_ptr operator*() { return FValue; }

private:
    mpfr_t FValue;
};

// An extended value in MPFR, exactly.
inline void SetExtended(mpfr_ptr target, rtl::Extended x) {
    mpfr_set_uj(target, x.Significand(), MPFR_RNDN);
    const int biased = x.BiasedExponent();
    mpfr_mul_2si(target, target, (biased == 0 ? 1 : biased) - 16383 - 63, MPFR_RNDN);
    if (x.SignBit()) mpfr_neg(target, target, MPFR_RNDN);
}

// An MPFR number of at most 64 significant bits in the extended range, exactly.
inline rtl::Extended GetExtended(mpfr_srcptr value) {
    using rtl::Extended;
    if (mpfr_zero_p(value)) return mpfr_signbit(value) ? -Extended() : Extended();
    if (mpfr_inf_p(value)) return mpfr_signbit(value) ? -Extended::Infinity() : Extended::Infinity();
    Mpfr magnitude(64);
    mpfr_abs(*magnitude, value, MPFR_RNDN);
    // magnitude = significand 2^(exponent - 64), the significand a 64-bit integer.
    const mpfr_exp_t exponent = mpfr_get_exp(*magnitude);
    mpfr_mul_2si(*magnitude, *magnitude, 64 - exponent, MPFR_RNDN);
    const auto significand = static_cast<std::uint64_t>(mpfr_get_uj(*magnitude, MPFR_RNDN));
    const Extended result = rtl::Scale(Extended(significand), static_cast<int>(exponent) - 64);
    return mpfr_signbit(value) ? -result : result;
}

// What compute writes into a 64-bit MPFR number (returning MPFR's ternary
// value), rounded to the extended format: subnormals, and an infinity beyond
// the largest value.
inline rtl::Extended RoundedToExtended(const std::function<int(mpfr_ptr)>& compute) {
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-16444);
    mpfr_set_emax(16384);
    Mpfr result(64);
    int ternary = compute(*result);
    ternary = mpfr_check_range(*result, ternary, MPFR_RNDN);
    mpfr_subnormalize(*result, ternary, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return GetExtended(*result);
}

}  // namespace mpfr_extended
