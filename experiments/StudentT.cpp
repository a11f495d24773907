#include "StudentT.h"

#include <cmath>

#include "ExactArithmetic.h"

namespace experiments {

namespace {

constexpr double kPi = 3.141592653589793;

// atan(x) for x >= 0: atan(x) = pi/2 - atan(1/x) above 1, then halving the
// angle (atan x = 2 atan(x / (1 + sqrt(1 + x^2)))) until x < 1/8, then the
// odd Taylor series to x^25 (its remainder below x^27/27 < 2e-26).
double ArcTangent(double x) {
    if (x > 1) return kPi / 2 - ArcTangent(1 / x);
    double scale = 1;
    while (x > 0.125) {
        x = x / (1 + std::sqrt(1 + x * x));
        scale *= 2;
    }
    const double x2 = x * x;
    double sum = 0;
    for (int k = 25; k >= 1; k -= 2) sum = 1.0 / k - x2 * sum;
    // The alternating series sum_k (-1)^k x^(2k+1) / (2k+1), by Horner from the top.
    return scale * x * sum;
}

// P(|T| <= t) for df degrees of freedom, by the finite series of
// Abramowitz and Stegun 26.7.3 and 26.7.4 in theta = atan(t / sqrt(df)).
// Its terms, products of up to df / 2 factors, are formed in double-double:
// in doubles each factor's rounding would add up, to 2000 roundings in the
// last terms, and P's error of some 1e-14 would grow t's to 7e-14.
double TwoSidedProbability(double t, std::uint64_t df) {
    const double nu = static_cast<double>(df);
    DoubleDouble square;
    TwoProduct(t, t, square.h, square.l);
    const DoubleDouble cos2 = DoubleDouble{nu, 0} / (DoubleDouble{nu, 0} + square);
    const double sin = t / std::sqrt(nu + t * t);
    auto factor = [&](std::uint64_t k) {
        return cos2 * (DoubleDouble{static_cast<double>(k - 1), 0} / DoubleDouble{static_cast<double>(k), 0});
    };
    if (df % 2 == 0) {
        DoubleDouble term{1, 0}, sum{1, 0};
        for (std::uint64_t k = 2; k < df; k += 2) {
            term = term * factor(k);
            sum = sum + term;
        }
        return sin * (sum.h + sum.l);
    }
    const double theta = ArcTangent(t / std::sqrt(nu));
    if (df == 1) return 2 / kPi * theta;
    const DoubleDouble cos = Sqrt(cos2);
    DoubleDouble term = cos, sum = cos;
    for (std::uint64_t k = 3; k < df; k += 2) {
        term = term * factor(k);
        sum = sum + term;
    }
    return 2 / kPi * (theta + sin * (sum.h + sum.l));
}

// Beyond this the Cornish-Fisher expansion is exact to the last bits that
// matter (its next term is below 1e-15 of t).
constexpr std::uint64_t kExpansionFrom = 2000;

// t from the normal quantile z of 0.975 and the expansion in 1 / df
// (Abramowitz and Stegun 26.7.5).
double Expansion(std::uint64_t df) {
    const double z = 1.959963984540054, nu = static_cast<double>(df);
    const double z2 = z * z, z3 = z2 * z, z5 = z3 * z2, z7 = z5 * z2, z9 = z7 * z2;
    const double g1 = (z3 + z) / 4;
    const double g2 = (5 * z5 + 16 * z3 + 3 * z) / 96;
    const double g3 = (3 * z7 + 19 * z5 + 17 * z3 - 15 * z) / 384;
    const double g4 = (79 * z9 + 776 * z7 + 1482 * z5 - 1920 * z3 - 945 * z) / 92160;
    return z + (g1 + (g2 + (g3 + g4 / nu) / nu) / nu) / nu;
}

}  // namespace

double StudentT95(std::uint64_t df) {
    if (df == 0) return std::nan("");
    if (df >= kExpansionFrom) return Expansion(df);
    // Bisection on the monotonic probability: t lies in (1.95, 12.8).
    double low = 1.9, high = 13;
    for (int k = 0; k < 200 && low < high; ++k) {
        const double middle = low + (high - low) / 2;
        if (middle <= low || middle >= high) break;
        if (TwoSidedProbability(middle, df) < 0.95) low = middle;
        else high = middle;
    }
    return high;
}

}  // namespace experiments
