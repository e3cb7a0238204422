// SPDX-License-Identifier: GPL-3.0-or-later
// Advice on coax lengths against brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/advise.h"
#include "model/model.h"
#include "analysis/test_ranges.h"

using namespace coaxleak::analysis;

namespace coaxleak {
namespace {

using testing::rng;

TEST(Advise, BestLengthMatchesABruteForceSearch) {
    const CaseData base = case_inputs(20, 2, 10, 6.4, 10, 0);
    const auto bands = select_bands({"40", "20"}, 1).bands;
    // Brute force: every 1 cm, each band every 1 kHz.
    auto worst = [&](double H) {
        double w = 0;
        for (const Band& b : bands) {
            CaseData cd = base;
            cd.H = H;
            for (std::size_t i = 0; i <= static_cast<std::size_t>(std::lround((b.hi - b.lo) / 0.001)); ++i) {
                cd.F = b.lo + static_cast<double>(i) * 0.001;
                CALCULATE(cd);
                w = std::max(w, cd.U3);
            }
        }
        return w;
    };
    double best_h = 0, best_w = 1e300;
    for (int i = 0; i <= 2500; ++i) {
        const double H = 5 + i * 0.01;
        const double w = worst(H);
        if (w < best_w) {
            best_w = w;
            best_h = H;
        }
    }
    const auto adv = advise(base, bands, rng(5, 30, 0.5), 3, 4);
    ASSERT_EQ(adv.size(), 3u);
    EXPECT_NEAR(adv[0].coax_m, best_h, 0.01);
    EXPECT_LE(adv[0].worst.worst_u3, best_w * (1 + 1e-6));
    EXPECT_LE(adv[0].worst.worst_u3, adv[1].worst.worst_u3);
    EXPECT_LE(adv[1].worst.worst_u3, adv[2].worst.worst_u3);
    ASSERT_EQ(adv[0].worst.band_u3.size(), 2u);
    EXPECT_EQ(adv[0].worst.worst_u3, std::max(adv[0].worst.band_u3[0], adv[0].worst.band_u3[1]));
}

TEST(Advise, AvoidListsExactlyTheLengthsWhereSomeBandExceedsTheLimit) {
    const CaseData base = case_inputs(20, 2, 10, 6.4, 10, 0);
    const auto bands = select_bands({"40", "20", "15"}, 1).bands;
    const Range coax = rng(2, 30, 0.25);
    for (const AdviseBy by : {AdviseBy::U3, AdviseBy::I3}) {
        const double limit = by == AdviseBy::U3 ? 5.0 : 60.0;
        SCOPED_TRACE(limit);
        // Brute force: each length, each band's samples through CALCULATE.
        std::vector<bool> over(coax.count);
        for (std::size_t i = 0; i < coax.count; ++i) {
            double worst = 0;
            for (const Band& b : bands) {
                for (std::size_t k = 0; k < band_sample_count(b.lo, b.hi); ++k) {
                    CaseData cd = base;
                    cd.H = coax.at(i);
                    cd.F = band_sample(b.lo, b.hi, k);
                    CALCULATE(cd);
                    worst = std::max(worst, by == AdviseBy::U3 ? cd.U3 : cd.I3 * 100);
                }
            }
            over[i] = worst > limit;
        }
        const auto intervals = avoid_intervals(base, bands, coax, limit, 4, by);
        ASSERT_FALSE(intervals.empty());
        std::vector<bool> got(coax.count, false);
        for (const AvoidInterval& v : intervals) {
            EXPECT_GT(v.worst, limit);
            for (std::size_t i = 0; i < coax.count; ++i) {
                if (coax.at(i) >= v.from && coax.at(i) <= v.to) got[i] = true;
            }
        }
        EXPECT_EQ(got, over);
        // Maximal runs: neighbouring intervals are apart by a length that is fine.
        for (std::size_t k = 1; k < intervals.size(); ++k) EXPECT_GT(intervals[k].from - intervals[k - 1].to, 0.3);
    }
}

TEST(Advise, RankedByBraidCurrentTheBestHasTheSmallestWorstI3) {
    const CaseData base = case_inputs(20, 2, 10, 6.4, 10, 0);
    const auto bands = select_bands({"40", "20"}, 1).bands;
    const Range coax = rng(5, 30, 0.5);
    const auto adv = advise(base, bands, coax, 3, 4, AdviseBy::I3);
    ASSERT_EQ(adv.size(), 3u);
    EXPECT_LE(adv[0].worst.worst_i3, adv[1].worst.worst_i3);
    double grid_best = 1e300;
    for (std::size_t i = 0; i < coax.count; ++i) {
        grid_best = std::min(grid_best, worst_over_bands(base, bands, coax.at(i)).worst_i3);
    }
    EXPECT_LE(adv[0].worst.worst_i3, grid_best);
    ASSERT_EQ(adv[0].worst.band_i3.size(), 2u);
    EXPECT_EQ(adv[0].worst.worst_i3, std::max(adv[0].worst.band_i3[0], adv[0].worst.band_i3[1]));
}

}  // namespace
}  // namespace coaxleak
