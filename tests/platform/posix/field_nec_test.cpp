// SPDX-License-Identifier: GPL-3.0-or-later
// The field junction against the full-wave solver on three cases, one per
// route (over perfect ground, where both hold): its feed impedance within
// 15 % and the braid current at the top within a factor of 1.5.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "model/field_junction.h"
#include "nec/compare.h"
#include "nec/deck.h"
#include "nec/printout.h"
#include "nec/solver.h"
#include "platform/posix/process.h"

using namespace coaxleak::nec;

namespace coaxleak {
namespace {

std::optional<std::string> solver() {
    const char* p = std::getenv("PATH");
    return posix::find_program("nec2c", p != nullptr ? p : "");
}

TEST(FieldJunctionAgainstSolver, FeedImpedanceAndBraidCurrentOnEveryRoute) {
    const std::optional<std::string> exe = solver();
    if (!exe) GTEST_SKIP() << "nec2c is not installed";
    // 40 m, a dipole of 142.5 / F m, 2 mm wire, 7 mm braid, 10 ohms.
    const double F = 7.1, lambda = 300 / F;
    const struct {
        const char* name;
        BraidRoute route;
        double h_frac, c_frac;
    } kCases[] = {
        {"a quarter wave straight down", BraidRoute::down, 0.25, 0.25},
        {"down to 0.3 m, along the ground to twice the height", BraidRoute::ground, 0.25, 0.5},
        {"sloping to the ground at twice the height", BraidRoute::slope, 0.25, 0.5},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const CaseData cd = case_inputs(142.5 / F, 2, c.h_frac * lambda, 7, 10, F);
        const BraidPath path{c.route, c.c_frac * lambda, DEFAULT_RUN_HEIGHT_M};
        const NecLayout lay = nec_layout(cd, F, path);
        NecReport rep;
        run_nec2c(*exe, nec_deck(cd, lay, analysis::single_value(F), nullptr), nec_time_limit(lay, 1),
                  [&](std::istream& in) { rep = parse_nec_output(in, lay); });
        ASSERT_EQ(rep.solutions.size(), 1u);
        const NecSolution& s = rep.solutions[0];
        FieldFigures f;
        calculate_field(cd, path, nullptr, f);
        const std::complex<double> zin(f.Zin.re, f.Zin.im);
        EXPECT_LT(std::abs(zin - s.z_feed) / std::abs(s.z_feed), 0.15) << zin << " vs " << s.z_feed;
        const double i3 = std::abs(s.i_braid_top) / std::abs(s.i_feed);
        EXPECT_LT(std::max(f.I3 / i3, i3 / f.I3), 1.5) << f.I3 << " vs " << i3;
        // The cross-check's rows set the same figures beside the solver's.
        const Junction field = Junction::field;
        const std::vector<NecComparison> rows = compare_with_model(cd, {F}, rep, lay, path, nullptr, &field);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].model.R5, f.Zin.re);
        EXPECT_EQ(rows[0].model.I3, f.I3);
        EXPECT_EQ(rows[0].braid.I3MAX, f.I3MAX);
        EXPECT_EQ(rows[0].u3_field, f.U3_FIELD);
        EXPECT_EQ(rows[0].nec_i3, i3);
    }
}

}  // namespace
}  // namespace coaxleak
