// SPDX-License-Identifier: GPL-3.0-or-later
// The notional losses shared by the results panel and coaxleak-cli.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "model/model.h"

namespace coaxleak {
namespace {

// Runs notional_losses over a table of U3 shares, each with the two figures expected for it: a
// factor times the natural log of 100/U3. Zero gives infinity, while -0.0, negative and NaN shares
// give NaN in both figures.
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(NotionalLosses, FactorsAsRoundedAndNonFiniteShares) {
    struct Row {
        double U3, tx_db, rx_s;
    };
    const Row rows[] = {
        {100, 0, 0},
        {50, 4.343 * std::log(2.0), 0.721 * std::log(2.0)},
        {1, 4.343 * std::log(100.0), 0.721 * std::log(100.0)},
        {200, 4.343 * std::log(0.5), 0.721 * std::log(0.5)},  // above 100: negative
        {0, INF, INF},                                        // no braid radiation at all
        {-0.0, NaN, NaN},
        {-5, NaN, NaN},
        {INF, -INF, -INF},
        {NaN, NaN, NaN},
    };
    for (const Row& r : rows) {
        const NotionalLosses nl = notional_losses(r.U3);
        SCOPED_TRACE(testing::Message() << "U3 = " << r.U3);
        // NaN compares unequal to itself, so these rows need isnan; infinities pass the exact
        // comparison below. At U3 = 50 that comparison expects about 3.01 for tx_db and 0.5 for
        // rx_s.
        if (std::isnan(r.tx_db)) {
            EXPECT_TRUE(std::isnan(nl.tx_db));
            EXPECT_TRUE(std::isnan(nl.rx_s));
        } else {
            EXPECT_EQ(nl.tx_db, r.tx_db);
            EXPECT_EQ(nl.rx_s, r.rx_s);
        }
    }
}

}  // namespace
}  // namespace coaxleak
