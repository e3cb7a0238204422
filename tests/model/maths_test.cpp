// SPDX-License-Identifier: GPL-3.0-or-later
// The maths functions' special values and a few hard arguments, with their
// exact expected bits: the same test runs in every build (native, the
// browser's WebAssembly, Windows), so equal bits here are equal bits
// everywhere. Their accuracy over millions of arguments is measured against
// MPFR in maths_accuracy.cpp (native builds).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "maths/complex.h"
#include "maths/maths.h"

namespace coaxleak {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double MAX = std::numeric_limits<double>::max();
constexpr double TINY = std::numeric_limits<double>::denorm_min();

// Equal as bit patterns (so -0 is not +0), or both NaN.
::testing::AssertionResult same(double got, double want) {
    if (std::isnan(got) && std::isnan(want)) return ::testing::AssertionSuccess();
    if (std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << got << " where " << want << " was expected";
}

struct One {
    double x;
    double want;
};

TEST(Maths, CosAndSinOfHardArgumentsAreCorrectlyRounded) {
    // The reduction by pi/2 must be exact at any size: 1e22, the largest
    // double, and the double nearest a multiple of pi/2 (its cosine is
    // 2^-61, where any shortcut in the reduction loses every bit).
    const struct {
        double x, cos, sin;
    } cases[] = {
        {0x1.921fb54442d18p-1, 0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bccp-1},  // pi/4, at the kernel's edge
        {1e5, -0x1.ffac3841b3da7p-1, 0x1.24daa9c527e96p-5},                  // the strip sum's end
        {1048576.0, 0x1.e33ada92fe2aep-1, 0x1.526ccb2fc8656p-2},             // the far reduction's start
        {1e22, 0x1.0be2cef01c8f4p-1, -0x1.b453ab76bf397p-1},
        {1e300, -0x1.2699022adc4c1p-1, -0x1.a2c16b010e385p-1},
        {0x1.6ac5b262ca1ffp+849, -0x1.14ae72e6ba22fp-61, 0x1p0},
        {MAX, -0x1.fffe62ecfab75p-1, 0x1.452fc98b34e97p-8},
        {-MAX, -0x1.fffe62ecfab75p-1, -0x1.452fc98b34e97p-8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_TRUE(same(maths::cos(c.x), c.cos));
        EXPECT_TRUE(same(maths::sin(c.x), c.sin));
        const maths::SinCos sc = maths::sincos(c.x);
        EXPECT_TRUE(same(sc.cos, c.cos));
        EXPECT_TRUE(same(sc.sin, c.sin));
    }
}

TEST(Maths, SinCosGivesTheBitsOfSinAndCos) {
    // Every quadrant, both reductions, tiny and negative arguments.
    std::vector<double> xs = {0.0, -0.0, 1e-300, -1e-10, 0.5, 2.0, 3.5, -4.0, 5.5, 1e3, -12345.678, 1e6, 1e15, 1e200};
    for (int k = -40; k <= 40; ++k) xs.push_back(k * 0.7853981633974483 + 0.1 * k);
    for (double x : xs) {
        SCOPED_TRACE(x);
        const maths::SinCos sc = maths::sincos(x);
        EXPECT_TRUE(same(sc.sin, maths::sin(x)));
        EXPECT_TRUE(same(sc.cos, maths::cos(x)));
        EXPECT_TRUE(same(maths::cos(-x), maths::cos(x)));
        EXPECT_TRUE(same(maths::sin(-x), -maths::sin(x)));
    }
}

TEST(Maths, SpecialValuesAreTheCLibrarys) {
    const One cos_cases[] = {{0.0, 1.0}, {-0.0, 1.0}, {TINY, 1.0}, {INF, NaN}, {-INF, NaN}, {NaN, NaN}};
    for (const One& c : cos_cases) EXPECT_TRUE(same(maths::cos(c.x), c.want)) << c.x;
    const One sin_cases[] = {{0.0, 0.0}, {-0.0, -0.0}, {TINY, TINY}, {-1e-20, -1e-20}, {INF, NaN}, {NaN, NaN}};
    for (const One& c : sin_cases) EXPECT_TRUE(same(maths::sin(c.x), c.want)) << c.x;
    const One exp_cases[] = {
        {0.0, 1.0},
        {-0.0, 1.0},
        {1.0, 0x1.5bf0a8b145769p+1},
        {0x1.62e42fefa39efp9, 0x1.fffffffffff2ap+1023},  // the largest argument with a finite result
        {0x1.62e42fefa39fp9, INF},
        {-708.5, 0x0.e6cf6d08897acp-1022},  // subnormal, rounded once
        {-0x1.74910d52d3051p9, TINY},       // the least subnormal
        {-0x1.74910d52d3053p9, 0.0},
        {-1000.0, 0.0},
        {INF, INF},
        {-INF, 0.0},
        {NaN, NaN},
    };
    for (const One& c : exp_cases) EXPECT_TRUE(same(maths::exp(c.x), c.want)) << std::hexfloat << c.x;
    const One log_cases[] = {
        {1.0, 0.0},
        {2.0, 0x1.62e42fefa39efp-1},
        {0x1.fffffffffffffp-1, -0x1p-53},  // just below 1
        {MAX, 0x1.62e42fefa39efp+9},
        {TINY, -0x1.74385446d71c3p+9},  // a subnormal
        {0.0, -INF},
        {-0.0, -INF},
        {-1.0, NaN},
        {-INF, NaN},
        {INF, INF},
        {NaN, NaN},
    };
    for (const One& c : log_cases) EXPECT_TRUE(same(maths::log(c.x), c.want)) << std::hexfloat << c.x;
    const One asinh_cases[] = {
        {0.0, 0.0},
        {-0.0, -0.0},
        {-1e-10, -0x1.b7cdfd9d7bdbbp-34},  // the series' first term alone
        {1e-5, 0x1.4f8b588e1e8a2p-17},     // log of a number near 1, its lost bits carried
        {1.0, 0x1.c34366179d427p-1},
        {1e300, 0x1.59bbfd8b83e44p+9},  // log 2x
        {MAX, 0x1.633ce8fb9f87ep+9},    // without forming 2x
        {INF, INF},
        {-INF, -INF},
        {NaN, NaN},
    };
    for (const One& c : asinh_cases) EXPECT_TRUE(same(maths::asinh(c.x), c.want)) << std::hexfloat << c.x;
}

TEST(Maths, Atan2CoversEveryQuadrantZeroAndInfinity) {
    const double pi = 0x1.921fb54442d18p+1, half = 0x1.921fb54442d18p0, quarter = 0x1.921fb54442d18p-1;
    const struct {
        double y, x, want;
    } cases[] = {
        {0.0, 1.0, 0.0},
        {-0.0, 1.0, -0.0},
        {0.0, -1.0, pi},
        {-0.0, -1.0, -pi},
        {0.0, 0.0, 0.0},
        {0.0, -0.0, pi},
        {-0.0, -0.0, -pi},
        {1.0, 0.0, half},
        {-1.0, -0.0, -half},
        {1.0, 1.0, quarter},
        {1.0, -1.0, 0x1.2d97c7f3321d2p+1},  // 3 pi / 4
        {-1.0, -1.0, -0x1.2d97c7f3321d2p+1},
        {3.0, 4.0, 0x1.4978fa3269ee1p-1},
        {1e-300, 1e300, 0.0},  // underflows
        {1e300, 1e-300, half},
        {INF, 5.0, half},
        {-INF, -5.0, -half},
        {5.0, INF, 0.0},
        {5.0, -INF, pi},
        {INF, INF, quarter},
        {NaN, 1.0, NaN},
        {1.0, NaN, NaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << ", " << c.x);
        EXPECT_TRUE(same(maths::atan2(c.y, c.x), c.want));
    }
}

TEST(Maths, HypotNeitherOverflowsNorUnderflows) {
    const struct {
        double x, y, want;
    } cases[] = {
        {3.0, 4.0, 5.0},
        {-3.0, 4.0, 5.0},
        {3e300, 4e300, 0x1.ddd4baa009303p+998},     // the squares overflow
        {3e-310, 4e-310, 0x0.05c0ab9347ed7p-1022},  // subnormals
        {1.0, 1e-200, 1.0},
        {0.0, -0.0, 0.0},
        {INF, NaN, INF},
        {NaN, -INF, INF},
        {NaN, 1.0, NaN},
        {MAX, MAX, INF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_TRUE(same(maths::hypot(c.x, c.y), c.want));
        EXPECT_TRUE(same(maths::hypot(c.y, c.x), c.want));
    }
}

TEST(Maths, ComplexQuotientAndProductAreTheTextbookOnes) {
    using maths::Complex;
    // (1 + 2j)(3 - 4j) = 11 + 2j; (11 + 2j) / (3 - 4j) = 1 + 2j, both ways
    // round the divisor's parts.
    const Complex p = Complex(1, 2) * Complex(3, -4);
    EXPECT_EQ(p.re, 11);
    EXPECT_EQ(p.im, 2);
    const Complex q = Complex(11, 2) / Complex(3, -4);
    EXPECT_EQ(q.re, 1);
    EXPECT_EQ(q.im, 2);
    const Complex r = Complex(11, 2) / Complex(-4, 3);  // the larger part second
    EXPECT_EQ(r.re, -38.0 / 25);
    EXPECT_EQ(r.im, -41.0 / 25);
    // No square of the divisor is formed: huge divisors stay finite.
    const Complex big = Complex(1e300, 1e300) / Complex(1e300, -1e300);
    EXPECT_EQ(big.re, 0);
    EXPECT_EQ(big.im, 1);
    EXPECT_EQ(maths::abs(Complex(-3, 4)), 5);
    EXPECT_EQ(maths::norm(Complex(-3, 4)), 25);
    EXPECT_EQ(maths::arg(Complex(-1, 0)), 0x1.921fb54442d18p+1);
}

}  // namespace
}  // namespace coaxleak
