// The sweep, choke, bands and advise computations against the model itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "cli/advise.h"
#include "cli/bands.h"
#include "cli/choke.h"
#include "cli/options.h"
#include "cli/sweep.h"
#include "model/model.h"

namespace coaxleak {
namespace {

// Worked examples of the model and a few ordinary stations.
const CaseData CASES[] = {
    case_inputs(20, 2, 10, 6.4, 10, 7.1),   case_inputs(10.2, 1.65, 10.5, 9.5, 5, 14.15),
    case_inputs(40, 2.07, 20.5, 9.5, 3, 7.05), case_inputs(1, 0.1, 1, 1, 0.001, 1),
    case_inputs(41, 1.5, 12, 5, 30, 3.6),   case_inputs(5.2, 2, 8, 7, 1, 28.5),
};

TEST(Choke, ZeroChokeReproducesTheModelExactly) {
    // The loop takes a copy, since CALCULATE writes its results into the case it is given and
    // CASES is shared by the tests.
    for (CaseData cd : CASES) {
        SCOPED_TRACE(cd.F);
        CALCULATE(cd);
        // apply_choke starts from figures CALCULATE has already filled in. The comparisons are
        // exact, so a zero choke may not introduce even a rounding difference.
        const ChokeFigures z = apply_choke(cd, 0, 0);
        EXPECT_EQ(z.R4, cd.R4);
        EXPECT_EQ(z.X4, cd.X4);
        EXPECT_EQ(z.R5, cd.R5);
        EXPECT_EQ(z.X5, cd.X5);
        EXPECT_EQ(z.I1, cd.I1);
        EXPECT_EQ(z.I2, cd.I2);
        EXPECT_EQ(z.I3, cd.I3);
        EXPECT_EQ(z.P1, cd.P1);
        EXPECT_EQ(z.P2, cd.P2);
        EXPECT_EQ(z.P3, cd.P3);
        EXPECT_EQ(z.U1, cd.U1);
        EXPECT_EQ(z.U2, cd.U2);
        EXPECT_EQ(z.U3, cd.U3);
        EXPECT_EQ(z.SWR, cd.SWR);
        EXPECT_EQ(z.P_LOAD, 0);
    }
}

TEST(Choke, MoreResistanceLowersBraidCurrentAndShareMonotonically) {
    for (CaseData cd : CASES) {
        SCOPED_TRACE(cd.F);
        CALCULATE(cd);
        for (const double x : {0.0, 300.0, -300.0}) {
            // The starting point has the same reactance and no resistance, so along the inner loop
            // only R changes. With a reactive choke, comparing against the bare model would mix
            // two effects.
            ChokeFigures prev = apply_choke(cd, 0, x);
            // R grows by half each time, 35 values from 1 ohm to just under a megohm, which covers
            // six decades in few steps.
            for (double r = 1; r <= 1e6; r *= 1.5) {
                const ChokeFigures c = apply_choke(cd, r, x);
                ASSERT_LT(c.I3, prev.I3) << "R " << r << " X " << x;
                ASSERT_LT(c.U3, prev.U3) << "R " << r << " X " << x;
                // Shares still add up; the braid still radiates RCOAX I3^2 over its divisor.
                ASSERT_NEAR(c.U1 + c.U2 + c.U3, 100, 1e-9);
                ASSERT_DOUBLE_EQ(c.P3, cd.RCOAX * c.I3 * c.I3 / (cd.R3 / 2 / cd.RR3 + 1));
                ASSERT_DOUBLE_EQ(c.P_LOAD, r * c.I3 * c.I3);
                prev = c;
            }
        }
    }
}

TEST(Choke, LeastResistanceMeetsTheTargetAndNoLessDoes) {
    CaseData cd = case_inputs(10.2, 1.65, 10.5, 9.5, 5, 14.15);  // U3 about 17.8 %
    CALCULATE(cd);
    for (const double target : {10.0, 1.0, 0.1}) {
        SCOPED_TRACE(target);
        // The second argument is the choke's reactance, here zero, matching the X given to
        // apply_choke below.
        const double r = least_choke_r(cd, 0, target);
        // An infinite or NaN answer has to stop the test here, as the scaled value below would
        // mean nothing.
        ASSERT_TRUE(std::isfinite(r));
        EXPECT_LE(apply_choke(cd, r, 0).U3, target);
        // U3 falls as R rises, so exceeding the target with R lowered by one part in 1e9 shows
        // that r is the least that meets it.
        EXPECT_GT(apply_choke(cd, r * (1 - 1e-9), 0).U3, target);
    }
    EXPECT_EQ(least_choke_r(cd, 0, 50), 0);  // already below 50 %
}

TEST(Sweep, EveryPointIsTheModelAtThatPoint) {
    SweepPlan s;
    s.base = case_inputs(20, 2, 10, 6.4, 10, 7.1);
    s.freq = parse_range("--freq-mhz", "0.5:30:0.37");  // starts below the minimum
    s.coax = parse_range("--coax-m", "5:20:1.5");
    s.freq_swept = s.coax_swept = true;
    s.threads = 4;
    for (const std::size_t row : {std::size_t{0}, std::size_t{3}, s.coax.count - 1}) {
        for (const std::size_t col : {std::size_t{0}, std::size_t{1}, std::size_t{40}, s.freq.count - 1}) {
            CaseData ref = s.base;
            ref.H = 5 + static_cast<double>(row) * 1.5;
            // The clamp applies to the first two columns, 0.5 and 0.87 MHz; the third, 1.24 MHz,
            // would be the first left alone.
            ref.F = std::max(0.5 + static_cast<double>(col) * 0.37, 1.0);
            CALCULATE(ref);
            const CaseData got = sweep_point(s, row, col);
            EXPECT_EQ(got.F, ref.F);
            EXPECT_EQ(got.H, ref.H);
            EXPECT_EQ(got.U3, ref.U3);
            EXPECT_EQ(got.SWR, ref.SWR);
            EXPECT_EQ(got.XCOAX, ref.XCOAX);
        }
    }
}

TEST(Sweep, OutputDoesNotDependOnTheNumberOfThreads) {
    SweepPlan s;
    s.base = case_inputs(20, 2, 10, 6.4, 10, 7.1);
    s.freq = parse_range("--freq-mhz", "1:30:0.01");
    s.coax = parse_range("--coax-m", "5:8:0.5");
    s.freq_swept = s.coax_swept = true;
    Output one, many;
    s.threads = 1;
    run_sweep(s, SweepFormat::Csv, one, nullptr);
    s.threads = 7;
    SweepGrid grid;
    // Only this run also collects the grid, so the text comparison shows that neither the threads
    // nor the grid alter the CSV.
    run_sweep(s, SweepFormat::Csv, many, &grid);
    EXPECT_EQ(one.str(), many.str());
    ASSERT_EQ(grid.u3.size(), s.freq.count * s.coax.count);
    // The grid is laid out by rows of coax length: row 2 is 6 m and column 5 is 1.05 MHz.
    EXPECT_EQ(grid.u3[2 * s.freq.count + 5], sweep_point(s, 2, 5).U3);
}

TEST(Bands, RegionsDifferOnlyWhereTheTableSays) {
    // The tables are compared by index, so the three regions must list the same bands in the same
    // order.
    const auto r1 = band_table(1), r2 = band_table(2), r3 = band_table(3);
    ASSERT_EQ(r1.size(), 11u);
    for (std::size_t i = 0; i < r1.size(); ++i) {
        SCOPED_TRACE(r1[i].name);
        const std::string n = r1[i].name;
        const bool differs = n == "160" || n == "80" || n == "40" || n == "6";
        // The check works both ways: a listed band that is the same in the three regions fails
        // just as an unlisted one that differs.
        EXPECT_EQ(differs, r1[i].lo != r2[i].lo || r1[i].hi != r2[i].hi || r1[i].lo != r3[i].lo ||
                               r1[i].hi != r3[i].hi);
        EXPECT_LT(r1[i].lo, r1[i].hi);
    }
    EXPECT_EQ(r2[3].hi, 7.3);
    EXPECT_EQ(r1[1].hi, 3.8);
    EXPECT_THROW(band_table(4), CliError);
}

TEST(Bands, SelectionByNameAndUnknownNames) {
    // A trailing m is optional on input, but the name returned has none: 20m comes back as 20.
    const auto b = select_bands({"40", "20m", "6"}, 2);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_STREQ(b[0].name, "40");
    EXPECT_STREQ(b[1].name, "20");
    EXPECT_EQ(b[2].hi, 54);
    EXPECT_EQ(select_bands({"all"}, 1).size(), 11u);
    // The empty name is refused, not read as a request for the whole table.
    for (const char* bad : {"41", "", "2m", "forty"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(select_bands({bad}, 1), CliError);
    }
}

TEST(Bands, SamplingIsOneKilohertzOrTwoHundredPointsWhicheverIsFiner) {
    struct Case {
        double lo, hi;
        std::size_t count;
    };
    // From 28.0 to 29.7 MHz there are 1700 steps of 1 kHz, hence 1701 points. From 10.1 to 10.15
    // MHz 1 kHz would give only 51, so the floor of 200 applies.
    const Case cases[] = {{28.0, 29.7, 1701}, {14.0, 14.35, 351}, {10.1, 10.15, 200}, {5.3515, 5.3665, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lo);
        EXPECT_EQ(band_sample_count(c.lo, c.hi), c.count);
        EXPECT_EQ(band_sample(c.lo, c.hi, 0), c.lo);
        // The last sample must equal the band edge exactly, with no rounding left over from the
        // step.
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
    const Band band = select_bands({"17"}, 1)[0];
    // Brute force at 100 Hz over the band and its 5 % margins.
    double best_f = 0, best_u = -1;
    for (double f = band.lo * 0.95; f <= band.hi * 1.05; f += 1e-4) {
        const double u = u3_at(base, f);
        if (u > best_u) {
            best_u = u;
            best_f = f;
        }
    }
    // The two assertions guard the premise: if the peak were outside the band, the in_band check
    // would test nothing useful.
    ASSERT_GT(best_f, band.lo);
    ASSERT_LT(best_f, band.hi);
    const auto res = band_resonances(base, band);
    ASSERT_EQ(res.size(), 1u);
    EXPECT_TRUE(res[0].in_band);
    EXPECT_NEAR(res[0].f, best_f, 1e-4);
    EXPECT_GE(res[0].u3, best_u);  // refined at least as high as the brute force
    const BandStats st = band_stats(base, band);
    // The statistics get a tolerance of 1 kHz, ten times that of the refined peak, and their worst
    // value may fall short of that peak but not pass it.
    EXPECT_NEAR(st.worst_f, best_f, 1e-3);
    EXPECT_LE(st.worst_u3, res[0].u3);
    EXPECT_LT(st.mean_u3, st.worst_u3);
}

TEST(Bands, NoResonanceWhereUThreeOnlyFalls) {
    // 40 m with the 20 m dipole: U3 falls across the whole window.
    const CaseData base = case_inputs(20, 2, 10, 6.4, 10, 0);
    // A highest value at the edge of the window is not a resonance.
    EXPECT_TRUE(band_resonances(base, select_bands({"40"}, 1)[0]).empty());
}

TEST(Advise, BestLengthMatchesABruteForceSearch) {
    const CaseData base = case_inputs(20, 2, 10, 6.4, 10, 0);
    const auto bands = select_bands({"40", "20"}, 1);
    // Brute force: every 1 cm, each band every 1 kHz.
    auto worst = [&](double H) {
        double w = 0;
        for (const Band& b : bands) {
            CaseData cd = base;
            cd.H = H;
            // Rounding keeps the upper band edge: a width that divides to just under a whole
            // number of steps would lose its last sample if truncated.
            for (std::size_t i = 0; i <= static_cast<std::size_t>(std::lround((b.hi - b.lo) / 0.001)); ++i) {
                cd.F = b.lo + static_cast<double>(i) * 0.001;
                CALCULATE(cd);
                // The figure to be minimised is the worst share over both bands together, not a
                // sum or mean.
                w = std::max(w, cd.U3);
            }
        }
        return w;
    };
    double best_h = 0, best_w = 1e300;
    for (int i = 0; i <= 2500; ++i) {
        // The length comes from an integer counter, 0 to 2500 for 5 to 30 m, so that 2500
        // additions of 0.01 do not build up an error.
        const double H = 5 + i * 0.01;
        const double w = worst(H);
        if (w < best_w) {
            best_w = w;
            best_h = H;
        }
    }
    // The search range has steps of 0.5 m, yet the result must agree to 1 cm, so the answer has to
    // be refined between the grid lengths.
    const auto adv = advise(base, bands, parse_range("--coax-m", "5:30:0.5"), 3, 4);
    ASSERT_EQ(adv.size(), 3u);
    EXPECT_NEAR(adv[0].coax_m, best_h, 0.01);
    // The small allowance is relative: the advised length may be worse than the brute-force best
    // by one part in a million.
    EXPECT_LE(adv[0].worst_u3, best_w * (1 + 1e-6));
    EXPECT_LE(adv[0].worst_u3, adv[1].worst_u3);
    EXPECT_LE(adv[1].worst_u3, adv[2].worst_u3);
    ASSERT_EQ(adv[0].band_worst.size(), 2u);
    EXPECT_EQ(adv[0].worst_u3, std::max(adv[0].band_worst[0], adv[0].band_worst[1]));
}

}  // namespace
}  // namespace coaxleak
