// Advice on coax lengths against brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/advise.h"
#include "model/model.h"

namespace coaxleak {
namespace {

// start:stop:step as a range.
Range rng(double start, double stop, double step) {
    Range r;
    EXPECT_EQ(make_range(start, stop, step, r), RangeFault::None);
    return r;
}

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

}  // namespace
}  // namespace coaxleak
