#pragma once
// Sums and products of doubles with their rounding errors kept, for the
// few computations of the measures and summaries that need more than a
// double's digits. Plain double arithmetic (the build contracts nothing
// into fused multiply-adds), so that every build gives the same bits.
#include <cmath>

namespace experiments {

// a + b = s + e exactly (Knuth).
inline void TwoSum(double a, double b, double& s, double& e) {
    s = a + b;
    const double bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

// a x b = p + e exactly (Dekker's product, Veltkamp's split), for |a|, |b|
// below 2^995.
inline void TwoProduct(double a, double b, double& p, double& e) {
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    auto split = [](double x, double& high, double& low) {
        const double t = kSplit * x;
        high = t - (t - x);
        low = x - high;
    };
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    p = a * b;
    e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// Neumaier's compensated sum: the rounding error of every addition is kept
// apart, so that sum + correction is the sum of N terms to within some
// N 2^-106 of it instead of N 2^-53.
class CompensatedSum {
public:
    void Add(double x) {
        const double t = FSum + x;
        FCorrection += std::fabs(FSum) >= std::fabs(x) ? (FSum - t) + x : (x - t) + FSum;
        FSum = t;
    }
    double Value() const { return FSum + FCorrection; }
    double Sum() const { return FSum; }
    double Correction() const { return FCorrection; }

private:
    double FSum = 0, FCorrection = 0;
};

// h + l with |l| at most half an ulp of h: about 106 bits. The operations
// below are within some 2^-104 of their exact results (Dekker's and
// Knuth's algorithms).
struct DoubleDouble {
    double h = 0, l = 0;
};

inline DoubleDouble Normalized(double h, double l) {
    DoubleDouble r;
    r.h = h + l;
    r.l = l - (r.h - h);
    return r;
}

inline DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
    double s, e;
    TwoSum(a.h, b.h, s, e);
    return Normalized(s, e + (a.l + b.l));
}

inline DoubleDouble operator*(DoubleDouble a, DoubleDouble b) {
    double p, e;
    TwoProduct(a.h, b.h, p, e);
    return Normalized(p, e + (a.h * b.l + a.l * b.h));
}

// a / b: a first quotient, and the remainder's, from an exact product.
inline DoubleDouble operator/(DoubleDouble a, DoubleDouble b) {
    const double q = a.h / b.h;
    double p, e;
    TwoProduct(q, b.h, p, e);
    const double remainder = (((a.h - p) - e) + a.l) - q * b.l;
    return Normalized(q, remainder / b.h);
}

inline DoubleDouble Sqrt(DoubleDouble a) {
    const double s = std::sqrt(a.h);
    double p, e;
    TwoProduct(s, s, p, e);
    return Normalized(s, (((a.h - p) - e) + a.l) / (2 * s));
}

}  // namespace experiments
