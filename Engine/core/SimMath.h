#pragma once
// The trigonometry of the simulation: the game's components, the engine's physics and
// Box2D all call these instead of the C library's, whose routines differ between
// processors and between the desktop and the browser. Only IEEE-exact operations
// (+, -, *, /, sqrt, nearbyint, fmod) are used, in double precision, and the result is
// rounded once to float, so every machine gets the same bits, within an ulp of the
// true value over the angles a match meets. Build with floating-point contraction off.
//
// Header only and free of the engine's types: Box2D's math header includes it too.
#include <cmath>

namespace eng::sim {

namespace detail {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kTwoOverPi = 0.63661977236758134308;
// pi/2 in three parts of 33 bits or fewer, so that k * part is exact for |k| < 2^20.
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624879595063154e-21;
// Beyond this the reduction above would lose exactness; such angles are first wrapped by
// an exact fmod (deterministic, if no longer close to the true sine).
constexpr double kLargeAngle = 1.0e6;

// sin and cos of |r| <= pi/4 by their Taylor series: the first omitted term is below 1e-17.
inline double SinPoly(double r) {
    const double z = r * r;
    return r + r * z *
                   (-1.0 / 6 +
                    z * (1.0 / 120 +
                         z * (-1.0 / 5040 + z * (1.0 / 362880 + z * (-1.0 / 39916800 +
                                                                     z * (1.0 / 6227020800.0 +
                                                                          z * (-1.0 / 1307674368000.0)))))));
}

inline double CosPoly(double r) {
    const double z = r * r;
    return 1.0 +
           z * (-1.0 / 2 +
                z * (1.0 / 24 +
                     z * (-1.0 / 720 + z * (1.0 / 40320 + z * (-1.0 / 3628800 +
                                                               z * (1.0 / 479001600.0 +
                                                                    z * (-1.0 / 87178291200.0 +
                                                                         z * (1.0 / 20922789888000.0))))))));
}

// r in [-pi/4, pi/4] and the quadrant of x.
inline double Reduce(double x, int& quadrant) {
    if (std::fabs(x) > kLargeAngle) x = std::fmod(x, 4 * kHalfPi1);
    const double k = std::nearbyint(x * kTwoOverPi);
    quadrant = static_cast<int>(static_cast<long long>(k) & 3);
    return ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
}

// atan of t >= 0 (t may be infinite).
inline double AtanNonNegative(double t) {
    bool inverted = false;
    if (t > 1) {
        t = 1 / t;
        inverted = true;
    }
    // Two half-angle steps, atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))), bring t below 0.2,
    // where the series needs twelve terms.
    t = t / (1 + std::sqrt(1 + t * t));
    t = t / (1 + std::sqrt(1 + t * t));
    constexpr double c[] = {-1.0 / 3,  1.0 / 5,  -1.0 / 7,  1.0 / 9,  -1.0 / 11, 1.0 / 13,
                            -1.0 / 15, 1.0 / 17, -1.0 / 19, 1.0 / 21, -1.0 / 23};
    const double z = t * t;
    double sum = 0;
    for (int i = 10; i >= 0; --i) sum = z * (c[i] + sum);
    const double a = 4 * (t + t * sum);
    return inverted ? kHalfPi - a : a;
}

} // namespace detail

inline float Sin(float x) {
    if (!std::isfinite(x)) return x - x; // NaN for infinities and NaN
    if (x == 0) return x;                // keeps the sign of a zero
    int q = 0;
    const double r = detail::Reduce(x, q);
    const double v = (q & 1) ? detail::CosPoly(r) : detail::SinPoly(r);
    return static_cast<float>(q & 2 ? -v : v);
}

inline float Cos(float x) {
    if (!std::isfinite(x)) return x - x;
    int q = 0;
    const double r = detail::Reduce(x, q);
    const double v = (q & 1) ? detail::SinPoly(r) : detail::CosPoly(r);
    return static_cast<float>((q == 1 || q == 2) ? -v : v);
}

// The angle of (x, y) in radians, in [-pi, pi], with the C library's signs for zeros and infinities.
inline float Atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const bool left = std::signbit(x);
    double a;
    if (y == 0)
        a = left ? detail::kPi : 0.0;
    else if (std::isinf(x) && std::isinf(y))
        a = left ? 3 * detail::kPi / 4 : detail::kPi / 4;
    else {
        a = detail::AtanNonNegative(std::fabs(static_cast<double>(y)) / std::fabs(static_cast<double>(x)));
        if (left) a = detail::kPi - a;
    }
    return std::copysign(static_cast<float>(a), y);
}

} // namespace eng::sim
