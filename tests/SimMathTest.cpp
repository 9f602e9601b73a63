// The simulation's own trigonometry against the C library over the angles and directions a
// match meets. The reference is the C library's double-precision routine, whose error is far
// below a float ulp; each test prints the largest error of ours and of the C library's float
// routine beside it, in float ulps.
#include "SimMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

// Distance from `got` to the exact value `want`, in units of the float spacing at `want`.
double UlpError(float got, double want) {
    const float nearest = static_cast<float>(want);
    const double ulp =
        std::nextafter(std::fabs(nearest), std::numeric_limits<float>::infinity()) - std::fabs(nearest);
    return std::fabs(static_cast<double>(got) - want) /
           std::max(ulp, double(std::numeric_limits<float>::denorm_min()));
}

struct Worst {
    double ours = 0, library = 0;
    float at = 0, at2 = 0;
};

struct AngleRange {
    const char* what;
    float lo, hi;
};

// Body angles and turned offsets in radians (degrees times 1/57.29578 over a few turns either way),
// the golden-angle spiral of spawn places (up to a few hundred turns), and angles near the
// quadrant boundaries where the reduction matters most.
const AngleRange kAngleRanges[] = {
    {"one turn", -6.2831855f, 6.2831855f},
    {"ten turns", -62.831856f, 62.831856f},
    {"spawn spiral", 0.0f, 2000.0f},
    {"tiny", -1e-3f, 1e-3f},
};

void SweepAngles(const char* name, const std::function<float(float)>& ours, float (*library)(float),
                 double (*reference)(double)) {
    std::mt19937 random(1234);
    for (const AngleRange& range : kAngleRanges) {
        Worst worst;
        std::uniform_real_distribution<float> pick(range.lo, range.hi);
        std::vector<float> xs;
        for (int i = 0; i < 400000; ++i) xs.push_back(pick(random));
        for (int k = -64; k <= 64; ++k)
            for (float x = static_cast<float>(k * 1.5707963267948966), n = 0; n < 32;
                 ++n, x = std::nextafter(x, 1e9f))
                xs.push_back(x);
        for (float x : xs) {
            const double want = reference(x);
            const double e = UlpError(ours(x), want), l = UlpError(library(x), want);
            if (e > worst.ours) worst.ours = e, worst.at = x;
            worst.library = std::max(worst.library, l);
        }
        std::printf(
            "%s over %s [%g, %g]: largest error %.3f ulp (at %.9g), C library's float routine %.3f ulp\n",
            name, range.what, range.lo, range.hi, worst.ours, worst.at, worst.library);
        EXPECT_LE(worst.ours, 1.0) << name << " over " << range.what << " at " << worst.at;
    }
}

TEST(SimMath, SineAndCosineStayWithinAnUlpOverTheGamesAngles) {
    SweepAngles("sin", eng::sim::Sin, sinf, static_cast<double (*)(double)>(std::sin));
    SweepAngles("cos", eng::sim::Cos, cosf, static_cast<double (*)(double)>(std::cos));
}

TEST(SimMath, AtanOfDirectionsStaysWithinAnUlp) {
    // Directions between objects: components from a hundredth of a unit to a few hundred,
    // and the short ones near the shortest direction that still counts.
    struct Scale {
        const char* what;
        float lo, hi;
    } scales[] = {{"across a map", -400.0f, 400.0f}, {"near", -1.0f, 1.0f}, {"tiny", -1e-4f, 1e-4f}};
    std::mt19937 random(99);
    for (const Scale& s : scales) {
        std::uniform_real_distribution<float> pick(s.lo, s.hi);
        Worst worst;
        for (int i = 0; i < 400000; ++i) {
            const float y = pick(random),
                        x = i % 17 == 0 ? y * 0.999f : pick(random); // some near the diagonal
            const double want = std::atan2(static_cast<double>(y), static_cast<double>(x));
            const double e = UlpError(eng::sim::Atan2(y, x), want), l = UlpError(atan2f(y, x), want);
            if (e > worst.ours) worst.ours = e, worst.at = y, worst.at2 = x;
            worst.library = std::max(worst.library, l);
        }
        std::printf(
            "atan2 over %s [%g, %g]^2: largest error %.3f ulp (at %.9g, %.9g), C library's atan2f %.3f ulp\n",
            s.what, s.lo, s.hi, worst.ours, worst.at, worst.at2, worst.library);
        EXPECT_LE(worst.ours, 1.0) << s.what;
    }
}

bool SameBits(float a, float b) {
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x == y || (std::isnan(a) && std::isnan(b));
}

// Zeros, infinities and NaN come out as the C library gives them, sign included: a direction
// of length zero turns an object to 0 or 180 degrees, never to NaN.
TEST(SimMath, EdgesMatchTheCLibrary) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, inf, -inf, nan};
    for (float y : values)
        for (float x : values)
            EXPECT_TRUE(SameBits(eng::sim::Atan2(y, x), atan2f(y, x)))
                << "atan2(" << y << ", " << x << ") = " << eng::sim::Atan2(y, x) << ", C library "
                << atan2f(y, x);
    for (float x : {0.0f, -0.0f, inf, -inf, nan}) {
        EXPECT_TRUE(SameBits(eng::sim::Sin(x), sinf(x))) << "sin " << x;
        EXPECT_TRUE(SameBits(eng::sim::Cos(x), cosf(x))) << "cos " << x;
    }
    // Huge angles are meaningless as floats but must stay finite and in range.
    for (float x : {1e7f, -3e9f, 1e20f, 3e38f}) {
        EXPECT_LE(std::fabs(eng::sim::Sin(x)), 1.0f) << x;
        EXPECT_LE(std::fabs(eng::sim::Cos(x)), 1.0f) << x;
    }
}

} // namespace
