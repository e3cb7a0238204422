// SPDX-License-Identifier: GPL-3.0-or-later
// Advice on coax lengths against brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/advise.h"
#include "analysis/parallel.h"
#include "model/model.h"
#include "analysis/test_ranges.h"

using namespace coaxleak::analysis;

namespace coaxleak {
namespace {

using testing::rng;

TEST(Advise, BestLengthMatchesABruteForceSearch) {
    // The frequency of 0 is only a filler: worst() sets F and H before each CALCULATE.
    const CaseData base = case_inputs(20, 2, 10, 6.4, 10, 0);
    const auto bands = select_bands({"40", "20"}, 1).bands;
    // Brute force: every 1 cm, each band every 1 kHz.
    auto worst = [&](double H) {
        double w = 0;
        for (const Band& b : bands) {
            CaseData cd = base;
            cd.H = H;
            // Rounding keeps the upper band edge even if the division lands just under a whole
            // number: 14.0 to 14.35 MHz gives 350, hence 351 samples with both edges.
            for (std::size_t i = 0; i <= static_cast<std::size_t>(std::lround((b.hi - b.lo) / 0.001)); ++i) {
                // Worked out from the index, so rounding errors do not add up along the band.
                cd.F = b.lo + static_cast<double>(i) * 0.001;
                CALCULATE(cd);
                w = std::max(w, cd.U3);
            }
        }
        return w;
    };
    double best_h = 0, best_w = 1e300;
    // 2501 lengths, 5 m to 30 m inclusive.
    for (int i = 0; i <= 2500; ++i) {
        const double H = 5 + i * 0.01;
        const double w = worst(H);
        if (w < best_w) {
            best_w = w;
            best_h = H;
        }
    }
    // The grid handed over is 0.5 m, fifty times coarser than the brute force, yet the best length
    // must agree to 1 cm.
    const auto adv = advise(base, bands, rng(5, 30, 0.5), 3, 4);
    ASSERT_EQ(adv.size(), 3u);
    EXPECT_NEAR(adv[0].coax_m, best_h, 0.01);
    // Only an upper bound, since a length between two whole centimetres may do better than the
    // brute force.
    EXPECT_LE(adv[0].worst.worst_u3, best_w * (1 + 1e-6));
    EXPECT_LE(adv[0].worst.worst_u3, adv[1].worst.worst_u3);
    EXPECT_LE(adv[1].worst.worst_u3, adv[2].worst.worst_u3);
    ASSERT_EQ(adv[0].worst.band_u3.size(), 2u);
    // Exact equality holds because the overall worst must be one of the band figures itself.
    EXPECT_EQ(adv[0].worst.worst_u3, std::max(adv[0].worst.band_u3[0], adv[0].worst.band_u3[1]));
}

TEST(Advise, AvoidListsExactlyTheLengthsWhereSomeBandExceedsTheLimit) {
    const CaseData base = case_inputs(20, 2, 10, 6.4, 10, 0);
    const auto bands = select_bands({"40", "20", "15"}, 1).bands;
    const Range coax = rng(2, 30, 0.25);
    for (const AdviseBy by : {AdviseBy::U3, AdviseBy::I3}) {
        // The limits are in percent: 5 % of radiated power for U3, or 60 for I3, which means a
        // braid current of 0.6 as the loop below multiplies I3 by 100.
        const double limit = by == AdviseBy::U3 ? 5.0 : 60.0;
        SCOPED_TRACE(limit);
        // Brute force: each length, each band's samples through CALCULATE.
        std::vector<bool> over(coax.count);
        for (std::size_t i = 0; i < coax.count; ++i) {
            double worst = 0;
            for (const Band& b : bands) {
                // Takes its frequencies from band_sample rather than a grid of its own, as a
                // slightly different sample could tip a length near the limit to the other side.
                for (std::size_t k = 0; k < band_sample_count(b.lo, b.hi); ++k) {
                    CaseData cd = base;
                    cd.H = coax.at(i);
                    cd.F = band_sample(b.lo, b.hi, k);
                    CALCULATE(cd);
                    worst = std::max(worst, by == AdviseBy::U3 ? cd.U3 : cd.I3 * 100);
                }
            }
            // Strictly above: a length whose worst figure equals the limit is not one to avoid.
            over[i] = worst > limit;
        }
        const auto intervals = avoid_intervals(base, bands, coax, limit, 4, by);
        ASSERT_FALSE(intervals.empty());
        std::vector<bool> got(coax.count, false);
        for (const AvoidInterval& v : intervals) {
            EXPECT_GT(v.worst, limit);
            for (std::size_t i = 0; i < coax.count; ++i) {
                // Both ends belong to the interval, so a run of a single length has from equal to
                // to.
                if (coax.at(i) >= v.from && coax.at(i) <= v.to) got[i] = true;
            }
        }
        // Comparing whole vectors catches lengths wrongly listed as well as lengths left out.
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
    // No slack here: the best advice may not be worse than the best plain grid length.
    EXPECT_LE(adv[0].worst.worst_i3, grid_best);
    ASSERT_EQ(adv[0].worst.band_i3.size(), 2u);
    EXPECT_EQ(adv[0].worst.worst_i3, std::max(adv[0].worst.band_i3[0], adv[0].worst.band_i3[1]));
}

// The distinct minima of the worst figure, found by brute force on a grid
// ten times finer than advise's: local minima best first, each within FOLD of
// a better one folded into it.
std::vector<std::pair<double, double>> folded_minima(const std::vector<double>& h, const std::vector<double>& w,
                                                     double fold, std::size_t top) {
    std::vector<std::size_t> minima;
    for (std::size_t i = 0; i < h.size(); ++i) {
        if ((i == 0 || w[i] < w[i - 1]) && (i + 1 == h.size() || w[i] <= w[i + 1])) minima.push_back(i);
    }
    std::stable_sort(minima.begin(), minima.end(), [&](std::size_t a, std::size_t b) { return w[a] < w[b]; });
    std::vector<std::pair<double, double>> out;
    for (const std::size_t i : minima) {
        const bool near =
            std::any_of(out.begin(), out.end(), [&](const auto& m) { return std::fabs(h[i] - m.first) <= fold; });
        if (!near && out.size() < top) out.emplace_back(h[i], w[i]);
    }
    return out;
}

TEST(Advise, DistinctMinimaMatchABruteForceScanOnAFineGrid) {
    const CaseData base = case_inputs(20, 2, 10, 6.4, 10, 0);
    const auto bands = select_bands({"40", "20", "15", "10"}, 1).bands;
    const Range fine = rng(5, 30, 0.01);
    std::vector<double> h(fine.count), w(fine.count);
    parallel_tasks(fine.count, 0, [&](std::size_t i) {
        h[i] = fine.at(i);
        w[i] = advise_key(worst_over_bands(base, bands, h[i]), AdviseBy::U3);
    });
    for (const double fold : {0.5, 1.0, 3.0}) {
        SCOPED_TRACE(fold);
        const auto brute = folded_minima(h, w, fold, 4);
        const auto adv = advise(base, bands, rng(5, 30, 0.1), 4, 0, AdviseBy::U3, {}, {}, fold);
        ASSERT_EQ(adv.size(), brute.size());
        // Every length advised is one of the brute force's dips, as good as
        // it (refined, it may be a little better), and no two are one dip.
        for (const Advice& a : adv) {
            const auto m = std::min_element(brute.begin(), brute.end(), [&](const auto& x, const auto& y) {
                return std::fabs(x.first - a.coax_m) < std::fabs(y.first - a.coax_m);
            });
            EXPECT_NEAR(a.coax_m, m->first, 0.1) << "no dip of the fine grid near " << a.coax_m;
            EXPECT_EQ(a.range_end, a.coax_m == h.front() || a.coax_m == h.back()) << a.coax_m;
            EXPECT_LE(advise_key(a.worst, AdviseBy::U3), m->second * (1 + 1e-9));
            EXPECT_GE(advise_key(a.worst, AdviseBy::U3), m->second * (1 - 1e-3));
            for (const Advice& b : adv) {
                if (&a != &b) {
                    EXPECT_GT(std::fabs(a.coax_m - b.coax_m), fold - 0.2);
                }
            }
        }
    }
}

// Ranges with fewer minima than asked for give only those: no grid points
// filling the list. Over 80-10 m the worst U3 only rises from 5 m to 10 m (its
// one minimum is the range's start, marked as such), and has one dip between
// 20 m and 30 m; both are checked against the fine grid.
TEST(Advise, FewerMinimaThanAskedForGiveFewerLengths) {
    const CaseData base = case_inputs(20, 2, 10, 6.4, 10, 0);
    const auto bands = select_bands({"80", "40", "30", "20", "17", "15", "12", "10"}, 1).bands;
    struct Case {
        double from, to;
        bool range_end;
    };
    for (const Case& c : {Case{5, 10, true}, Case{20, 30, false}}) {
        SCOPED_TRACE(c.from);
        const Range fine = rng(c.from, c.to, 0.01);
        std::vector<double> h(fine.count), w(fine.count);
        parallel_tasks(fine.count, 0, [&](std::size_t i) {
            h[i] = fine.at(i);
            w[i] = advise_key(worst_over_bands(base, bands, h[i]), AdviseBy::U3);
        });
        const auto brute = folded_minima(h, w, 0, 5);
        ASSERT_EQ(brute.size(), 1u);
        for (const double fold : {0.0, 1.0}) {
            const auto adv = advise(base, bands, rng(c.from, c.to, 0.1), 5, 0, AdviseBy::U3, {}, {}, fold);
            ASSERT_EQ(adv.size(), 1u) << "fold " << fold;
            EXPECT_EQ(adv[0].range_end, c.range_end);
            EXPECT_NEAR(adv[0].coax_m, brute[0].first, c.range_end ? 0 : 0.1);
            EXPECT_LE(advise_key(adv[0].worst, AdviseBy::U3), brute[0].second * (1 + 1e-9));
        }
    }
}

TEST(Advise, AvoidBandByBandNamesTheBandThatFailsAtEveryLength) {
    const CaseData base = case_inputs(20, 2, 10, 6.4, 10, 0);
    const auto bands = select_bands({"80", "40", "20"}, 1).bands;
    const Range coax = rng(10, 45, 0.5);
    const double limit = 30;
    const AvoidReport rep = avoid_report(base, bands, coax, limit, 4);
    ASSERT_EQ(rep.bands.size(), bands.size());
    for (std::size_t b = 0; b < bands.size(); ++b) {
        SCOPED_TRACE(bands[b].name);
        // Brute force: the band's own worst U3 at each length.
        std::vector<bool> over(coax.count);
        for (std::size_t i = 0; i < coax.count; ++i) {
            over[i] = !(worst_over_bands(base, {bands[b]}, coax.at(i)).worst_u3 <= limit);
        }
        std::vector<bool> got(coax.count, false);
        for (const AvoidInterval& v : rep.bands[b].runs) {
            for (std::size_t i = 0; i < coax.count; ++i) {
                if (coax.at(i) >= v.from && coax.at(i) <= v.to) got[i] = true;
            }
        }
        EXPECT_EQ(got, over);
        EXPECT_EQ(rep.bands[b].everywhere, std::all_of(over.begin(), over.end(), [](bool x) { return x; }));
    }
    // 80 m on a 20 m dipole: the braid radiates most of the power at every length.
    EXPECT_TRUE(rep.bands[0].everywhere);
    EXPECT_FALSE(rep.bands[2].everywhere);
    const auto any = avoid_intervals(base, bands, coax, limit, 4);
    ASSERT_EQ(rep.any.size(), any.size());
    for (std::size_t k = 0; k < any.size(); ++k) {
        EXPECT_EQ(rep.any[k].from, any[k].from);
        EXPECT_EQ(rep.any[k].to, any[k].to);
    }
}

}  // namespace
}  // namespace coaxleak
