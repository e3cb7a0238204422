// SPDX-License-Identifier: GPL-3.0-or-later
// The band table, the band statistics and the resonance search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/bands.h"
#include "model/model.h"

using namespace coaxleak::analysis;

namespace coaxleak {
namespace {

TEST(Bands, RegionsDifferOnlyWhereTheTableSays) {
    const auto r1 = amateur_bands(1), r2 = amateur_bands(2), r3 = amateur_bands(3);
    ASSERT_EQ(r1.size(), 11u);
    for (std::size_t i = 0; i < r1.size(); ++i) {
        SCOPED_TRACE(r1[i].name);
        const std::string n = r1[i].name;
        const bool differs = n == "160" || n == "80" || n == "40" || n == "6";
        EXPECT_EQ(differs,
                  r1[i].lo != r2[i].lo || r1[i].hi != r2[i].hi || r1[i].lo != r3[i].lo || r1[i].hi != r3[i].hi);
        EXPECT_LT(r1[i].lo, r1[i].hi);
    }
    EXPECT_EQ(r2[3].hi, 7.3);
    EXPECT_EQ(r1[1].hi, 3.8);
}

TEST(Bands, SelectionByNameOnceEachAndUnknownNames) {
    const auto b = select_bands({"40", "20m", "6"}, 2).bands;
    ASSERT_EQ(b.size(), 3u);
    EXPECT_STREQ(b[0].name, "40");
    EXPECT_STREQ(b[1].name, "20");
    EXPECT_EQ(b[2].hi, 54);
    EXPECT_EQ(select_bands({"all"}, 1).bands.size(), 11u);
    // Named twice (or named and in "all"): listed once, where first named.
    const auto twice = select_bands({"20", "40", "20m", "40"}, 1).bands;
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_STREQ(twice[0].name, "20");
    EXPECT_STREQ(twice[1].name, "40");
    const auto all = select_bands({"20", "all"}, 1).bands;
    ASSERT_EQ(all.size(), 11u);
    EXPECT_STREQ(all[0].name, "20");
    for (const char* bad : {"41", "", "2m", "forty"}) {
        SCOPED_TRACE(bad);
        const BandChoice c = select_bands({"40", bad}, 1);
        EXPECT_EQ(c.unknown, bad);
    }
    EXPECT_EQ(select_bands({"40"}, 1).unknown, "");
}

TEST(Bands, SamplingIsOneKilohertzOrTwoHundredPointsWhicheverIsFiner) {
    struct Case {
        double lo, hi;
        std::size_t count;
    };
    const Case cases[] = {{28.0, 29.7, 1701}, {14.0, 14.35, 351}, {10.1, 10.15, 200}, {5.3515, 5.3665, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lo);
        EXPECT_EQ(band_sample_count(c.lo, c.hi), c.count);
        EXPECT_EQ(band_sample(c.lo, c.hi, 0), c.lo);
        EXPECT_EQ(band_sample(c.lo, c.hi, c.count - 1), c.hi);
        EXPECT_LE(band_sample(c.lo, c.hi, 1) - c.lo, 0.001 + 1e-12);
    }
}

TEST(Bands, FindsAResonancePlantedInsideABand) {
    // With a 20 m dipole and 10 m of braid, U3 peaks near 18.70 MHz, just above
    // 17 m; scaling both lengths by 18.70/18.118 moves that peak to the middle
    // of 17 m.
    const double k = 18.702495 / 18.118;
    const CaseData base = case_inputs(20 * k, 2, 10 * k, 6.4, 10, 0);
    const Band band = select_bands({"17"}, 1).bands[0];
    // Brute force at 100 Hz over the band and its 5 % margins.
    double best_f = 0, best_u = -1;
    for (double f = band.lo * 0.95; f <= band.hi * 1.05; f += 1e-4) {
        const double u = case_at(base, f).U3;
        if (u > best_u) {
            best_u = u;
            best_f = f;
        }
    }
    ASSERT_GT(best_f, band.lo);
    ASSERT_LT(best_f, band.hi);
    const auto res = band_resonances(base, band);
    ASSERT_EQ(res.size(), 1u);
    EXPECT_TRUE(res[0].in_band);
    EXPECT_NEAR(res[0].f, best_f, 1e-4);
    EXPECT_GE(res[0].u3, best_u);  // refined at least as high as the brute force
    const BandStats st = band_stats(base, band);
    EXPECT_NEAR(st.worst_f, best_f, 1e-3);
    EXPECT_LE(st.worst_u3, res[0].u3);
    EXPECT_LT(st.mean_u3, st.worst_u3);
}

TEST(Bands, NoResonanceWhereUThreeOnlyFalls) {
    // 40 m with the 20 m dipole: U3 falls across the whole window.
    const CaseData base = case_inputs(20, 2, 10, 6.4, 10, 0);
    EXPECT_TRUE(band_resonances(base, select_bands({"40"}, 1).bands[0]).empty());
}

TEST(Bands, WorstBraidCurrentMatchesABruteForceSweep) {
    // The 40 m dipole on 20 m (a high-impedance feed: a full wave of dipole)
    // and the 20 m dipole on 40 and 15 m.
    struct Case {
        CaseData base;
        const char* band;
        bool high_impedance;
    };
    const Case cases[] = {
        {case_inputs(40, 2, 10, 5, 10, 0), "20", true},
        {case_inputs(20, 2, 10, 6.4, 10, 0), "40", false},
        {case_inputs(20, 2, 10, 6.4, 10, 0), "15", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        const Band b = select_bands({c.band}, 1).bands[0];
        double worst = -1, at = 0, max_rin1 = 0;
        for (double f = b.lo; f <= b.hi + 1e-9; f += 1e-4) {  // every 100 Hz
            CaseData cd = c.base;
            cd.F = f;
            CALCULATE(cd);
            if (cd.I3 > worst) {
                worst = cd.I3;
                at = f;
            }
            max_rin1 = std::max(max_rin1, cd.RIN1);
        }
        const BandStats st = band_stats(c.base, b);
        EXPECT_NEAR(st.worst_i3, worst, 1e-3 * worst);
        EXPECT_LE(st.worst_i3, worst * (1 + 1e-12));
        EXPECT_NEAR(st.worst_i3_f, at, 1.5e-3);
        EXPECT_EQ(st.max_rin1 > HIGH_IMPEDANCE_OHMS, c.high_impedance) << max_rin1;
    }
}

}  // namespace
}  // namespace coaxleak
