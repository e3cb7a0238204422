// SPDX-License-Identifier: GPL-3.0-or-later
// The radiation-resistance integral: reference values, strip counts, the
// order of the sum, and the arguments beyond the strip range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "maths/maths.h"
#include "model/digits.h"
#include "model/model.h"

namespace coaxleak {
namespace {

using testing::sig;
constexpr double PI = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

struct Reference {
    double radians;
    std::int32_t strips;
    const char* ohms;  // nine significant digits
};

// Published reference values of the integral.
const Reference kReference[] = {
    {PI / 300, 6, "1.20255500e-7"}, {0.5, 6, "0.594427125"}, {1, 12, "8.16608123"},
    {PI / 2, 18, "36.5648144"},     {2.5, 18, "99.8134803"}, {3, 24, "104.125256"},
    {3.5, 30, "79.8040478"},        {10, 66, "102.385018"},  {30, 186, "90.6081830"},
};

TEST(Radohms, ReproducesTheReferenceTable) {
    for (const Reference& r : kReference) {
        SCOPED_TRACE(r.radians);
        EXPECT_EQ(radohms_strips(r.radians), r.strips);
        EXPECT_EQ(sig(RADOHMS(r.radians)), sig(r.ohms));
    }
    // Tiny but never zero: the result divides later steps.
    EXPECT_GT(RADOHMS(PI / 300), 0);
}

TEST(Radohms, StripCountRoundsHalfToEven) {
    const struct {
        double radians;
        std::int32_t strips;
    } cases[] = {
        {0, 6},
        {0.25, 6},
        {0.5, 6},
        {std::nextafter(0.5, 1.0), 12},
        {1.5, 18},
        {2.5, 18},
        {std::nextafter(2.5, 3.0), 24},
        {3.5, 30},
        {-3.5, 30},  // the sign is ignored
        {10471.975511965977, 62838},
        // The largest count a signed 32-bit integer holds, and just past it.
        {RADOHMS_MAX_SAMPLED, 2147483646},
        {std::nextafter(RADOHMS_MAX_SAMPLED, INF), 0},
        {1e300, 0},
        {INF, 0},
        {-INF, 0},
        {NaN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radians);
        EXPECT_EQ(radohms_strips(c.radians), c.strips);
    }
}

// The six steps written out plainly, as the oracle for the sum's order and
// weights: every sample in increasing order, 4 for odd and 2 for even, the
// t = 0 term after the loop, nothing for t = 1, then times 20 over STRIPS
// (with the model's own cosine).
double plain_sum(double R) {
    const auto n = static_cast<std::int64_t>(std::nearbyint(R));  // default mode: ties to even
    const std::int64_t STRIPS = n * 6 + 6;
    double SUM = 0;
    for (std::int64_t I = 1; I <= STRIPS - 1; ++I) {
        const double T = static_cast<double>(I) / static_cast<double>(STRIPS);
        double Y = maths::cos(R) - maths::cos(T * R);
        Y = (Y * Y) / (1 - T * T);
        SUM = (I % 2 != 0) ? SUM + Y * 4 : SUM + Y * 2;
    }
    SUM = SUM + (maths::cos(R) - 1) * (maths::cos(R) - 1);
    return (SUM * 20) / static_cast<double>(STRIPS);
}

TEST(Radohms, EqualsThePlainSumBitForBit) {
    for (double R : {PI / 300, 0.3, 0.5, 0.7, 1.5, 2.5, 3.14159, 7.25, 100.3, 1234.5, 10471.97}) {
        SCOPED_TRACE(R);
        EXPECT_EQ(RADOHMS(R), plain_sum(R));
    }
}

TEST(Radohms, IsEvenInItsArgument) {
    for (double R : {0.4, 1.5, 3.0, 1234.5, 5e8, 1e300}) {
        SCOPED_TRACE(R);
        EXPECT_EQ(RADOHMS(-R), RADOHMS(R));
    }
    EXPECT_EQ(RADOHMS(0.0), 0.0);
    EXPECT_EQ(RADOHMS(-0.0), 0.0);
}

// A Simpson sum fine enough (600 strips per radian) to stand for the exact
// integral to about 1e-11.
double fine_sum(double R) {
    const auto STRIPS = static_cast<std::int64_t>(std::ceil(R)) * 600;
    const double h = 1.0 / static_cast<double>(STRIPS);
    const double c = std::cos(R);
    double SUM = (c - 1) * (c - 1);
    for (std::int64_t I = 1; I < STRIPS; ++I) {
        const double T = static_cast<double>(I) * h;
        const double Y = c - std::cos(T * R);
        SUM += (Y * Y) / (1 - T * T) * ((I % 2 != 0) ? 4.0 : 2.0);
    }
    return SUM * 20 * h;
}

TEST(Radohms, ClosedFormIsTheExactIntegral) {
    for (double R : {1000.0, 2718.3, 10000.0}) {
        SCOPED_TRACE(R);
        const double exact = fine_sum(R);
        EXPECT_NEAR(radohms_far(R), exact, 1e-9 * exact);
        // Six strips per radian are within a few parts in 1e6 of it, so the
        // switch to the closed form leaves no visible step.
        EXPECT_NEAR(RADOHMS(R), exact, 3e-6 * exact);
    }
}

// Up to RADOHMS_STRIP_SUM_LIMIT the strip sum, bit for bit; above it the
// closed form, which differs from the strip sum there by about a part in a
// million (docs/model.md has the scan over the whole range).
TEST(Radohms, TakesTheClosedFormAboveTheSwitch) {
    const double limit = RADOHMS_STRIP_SUM_LIMIT;
    EXPECT_EQ(limit, 1e5);
    EXPECT_EQ(RADOHMS(limit), plain_sum(limit));
    EXPECT_EQ(RADOHMS(limit), radohms_strip_sum(limit));
    for (double R : {std::nextafter(limit, INF), 1.05e5, 2e5 + 0.37, 1698241327.0 * 0.1, 5e8}) {
        SCOPED_TRACE(R);
        EXPECT_EQ(RADOHMS(R), radohms_far(R));
        EXPECT_EQ(RADOHMS(-R), radohms_far(R));
    }
    for (double R : {limit, std::nextafter(limit, INF), 1.05e5, 1.0532e5, 2e5 + 0.37}) {
        SCOPED_TRACE(R);
        EXPECT_NEAR(radohms_far(R), radohms_strip_sum(R), 1.5e-6 * radohms_far(R));
    }
}

TEST(Radohms, StripSumExistsOnlyInTheStripRange) {
    EXPECT_EQ(radohms_strip_sum(10), RADOHMS(10));
    EXPECT_TRUE(std::isnan(radohms_strip_sum(std::nextafter(RADOHMS_MAX_SAMPLED, INF))));
    EXPECT_TRUE(std::isnan(radohms_strip_sum(NaN)));
}

TEST(Radohms, BeyondTheStripRangeTakesTheClosedForm) {
    const std::vector<double> beyond = {std::nextafter(RADOHMS_MAX_SAMPLED, INF), 4e8, 1e12, 1e36, 1e300,
                                        std::numeric_limits<double>::max()};
    for (double R : beyond) {
        SCOPED_TRACE(R);
        const double ohms = RADOHMS(R);
        EXPECT_EQ(ohms, radohms_far(R));
        EXPECT_TRUE(std::isfinite(ohms));
        EXPECT_GT(ohms, 0);
    }
}

TEST(Radohms, NanAndInfinityGiveNan) {
    for (double R : {NaN, INF, -INF}) {
        SCOPED_TRACE(R);
        EXPECT_TRUE(std::isnan(RADOHMS(R)));
    }
}

}  // namespace
}  // namespace coaxleak
