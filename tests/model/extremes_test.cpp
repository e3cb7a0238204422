// SPDX-License-Identifier: GPL-3.0-or-later
// The model at the edges of what the program can hold: every input at its
// minimum and at huge values, and the inputs where a characteristic
// resistance reaches zero. Nothing may trap or reach undefined behaviour (the
// sanitizer build runs this table); each figure is finite or NaN, and the
// first figure that is not finite is the one the model's limits predict.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "model/figures.h"
#include "model/model.h"
#include "support/examples.h"

namespace coaxleak {
namespace {

// The first derived field (OMEGA ... SWR, in step order: the table's order
// after the six inputs) that is not finite; "" when all are.
std::string first_not_finite(const CaseData& cd) {
    const auto figures = all_figures();
    for (const FigureInfo& f : figures.subspan(6)) {
        if (f.field != nullptr && !std::isfinite(cd.*f.field)) {
            return f.name;
        }
    }
    return "";
}

struct Extreme {
    const char* what;
    CaseData inputs;
    // First derived field that is not finite ("" when all are). Why:
    //  RIN1  exp(2 A1) overflows (A1 beyond 354.9): Inf / Inf in step 15
    //  RCOAX the same for the braid, exp(2 A3) in step 25 (RO3 near 0, or
    //        RG so large that its square overflows in steps 27 and 28)
    //  RRT   the argument BT L / 2 itself overflows to infinity
    //  ROT   (H 2 / L)^2 overflows: Inf - Inf in step 3
    //  AT    ROT is exactly 0: H / L beyond 1e16 cancels q - u in step 3
    const char* breaks;
};

constexpr double e = std::numbers::e;

using testing::EXAMPLE_1;
using testing::MINIMA;

// The first worked example with one input changed.
constexpr CaseData example1_with(double CaseData::*input, double value) {
    CaseData cd = EXAMPLE_1.inputs;
    cd.*input = value;
    return cd;
}

const Extreme kExtremes[] = {
    {"worked example 1", EXAMPLE_1.inputs, ""},
    {"L at its minimum", example1_with(&CaseData::L, 1), ""},
    {"L 1e6", example1_with(&CaseData::L, 1e6), ""},
    {"L 1e36", example1_with(&CaseData::L, 1e36), "RIN1"},
    {"L 1e300", example1_with(&CaseData::L, 1e300), "RIN1"},
    {"DIA at its minimum", example1_with(&CaseData::DIA, 0.1), ""},
    {"DIA 1e6", example1_with(&CaseData::DIA, 1e6), ""},
    {"DIA 1e36", example1_with(&CaseData::DIA, 1e36), ""},
    {"DIA 1e300", example1_with(&CaseData::DIA, 1e300), ""},
    {"H at its minimum", example1_with(&CaseData::H, 1), ""},
    {"H 1e6", example1_with(&CaseData::H, 1e6), ""},
    {"H 1e36", example1_with(&CaseData::H, 1e36), "AT"},
    {"H 1e300", example1_with(&CaseData::H, 1e300), "ROT"},
    {"DIA2 at its minimum", example1_with(&CaseData::DIA2, 1), ""},
    {"DIA2 1e6", example1_with(&CaseData::DIA2, 1e6), ""},
    {"DIA2 1e36", example1_with(&CaseData::DIA2, 1e36), ""},
    {"DIA2 1e300", example1_with(&CaseData::DIA2, 1e300), ""},
    {"RG at its minimum", example1_with(&CaseData::RG, 0.001), ""},
    {"RG 1e6", example1_with(&CaseData::RG, 1e6), ""},
    {"RG 1e36", example1_with(&CaseData::RG, 1e36), ""},
    {"RG 1e300", example1_with(&CaseData::RG, 1e300), "RCOAX"},
    {"F at its minimum", example1_with(&CaseData::F, 1), ""},
    {"F 1e6", example1_with(&CaseData::F, 1e6), ""},
    {"F 1e36", example1_with(&CaseData::F, 1e36), "RIN1"},
    {"F 1e300", example1_with(&CaseData::F, 1e300), "RIN1"},
    {"all at their minima", MINIMA.inputs, ""},
    // Integrals beyond the strip range, with figures that stay finite.
    {"dipole of 1e9 radians", case_inputs(1e5, 100, 10, 6.4, 10, 1e6), ""},
    {"dipole of 1e10 radians, thin wire", case_inputs(1e6, 2, 10, 6.4, 10, 1e6), "RIN1"},
    // BT L / 2 overflows before the call: the integral of an infinite length is NaN.
    {"every input 1e300", case_inputs(1e300, 1e300, 1e300, 1e300, 1e300, 1e300), "RRT"},
    // ROT falls to 0 near DIA = 1151.5 mm when H = L = 1 m: just above zero,
    // and just below it (where the figures are finite but mean nothing).
    {"ROT just above 0", case_inputs(1, 1151.5, 1, 1, 0.001, 1), ""},
    {"ROT just below 0", case_inputs(1, 1151.6, 1, 1, 0.001, 1), ""},
    // RO3 is 0 at DIA2 = 2000 H / e: A3 has no value.
    {"RO3 at 0", example1_with(&CaseData::DIA2, 2000 * 10 / e), "RCOAX"},
    // Just above 0 A3 is huge (5e8 nepers here) and exp(2 A3) overflows.
    {"RO3 6e-8 ohm", example1_with(&CaseData::DIA2, 2000 * 10 / e * (1 - 1e-9)), "RCOAX"},
    {"RO3 0.6 ohm", example1_with(&CaseData::DIA2, 2000 * 10 / e * (1 - 1e-2)), ""},
};

TEST(ModelExtremes, FiguresAreFiniteOrNanWherePredicted) {
    for (const Extreme& x : kExtremes) {
        SCOPED_TRACE(x.what);
        CaseData cd = x.inputs;
        CalculateLocals locals;
        CALCULATE(cd, locals);
        EXPECT_EQ(first_not_finite(cd), x.breaks);
        // Both integrals stay finite and positive for every finite argument.
        if (std::isfinite(locals.ARG6)) {
            EXPECT_TRUE(std::isfinite(cd.RRT) && cd.RRT > 0) << cd.RRT;
        }
        if (std::isfinite(cd.B3)) {
            EXPECT_TRUE(std::isfinite(cd.RR3) && cd.RR3 > 0) << cd.RR3;
        }
        const double total = (cd.U1 + cd.U2) + cd.U3;
        if (std::string(x.breaks).empty()) {
            EXPECT_NEAR(total, 100, 1e-12);
        } else {
            EXPECT_TRUE(std::isnan(total)) << total;
            EXPECT_TRUE(std::isnan(cd.SWR)) << cd.SWR;
        }
    }
}

}  // namespace
}  // namespace coaxleak
