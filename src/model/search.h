// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One golden-section search: the largest braid current along the braid line
// where Newton's method does not apply, bands' resonances (a maximum of U3
// over frequency) and advise's refinement (a minimum of the worst share over
// coax length). In the model, so that the model and the analyses share it.
#include <cmath>

namespace coaxleak {

// The last two probes of a search and their values.
struct GoldenProbes {
    double x1, f1;  // the probe nearer a
    double x2, f2;  // the probe nearer b
};

// Golden-section search on [A, B] for the extremum of F: a maximum when
// MAXIMUM, else a minimum. It narrows while b - a > TOL_ABS + TOL_REL * b,
// at most MAX_STEPS times. On a tie (or a value that is not a number) a
// search for a maximum keeps [a, x2], one for a minimum [x1, b]. The caller
// chooses among the probes (and any point it already has).
template <class Fn>
GoldenProbes golden_section(double a, double b, Fn&& f, bool maximum, double tol_abs, double tol_rel, int max_steps) {
    const double g = (std::sqrt(5.0) - 1) / 2;
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    double f1 = f(x1), f2 = f(x2);
    for (int it = 0; it < max_steps && (b - a) > tol_abs + tol_rel * b; ++it) {
        // Keep the part that holds the better probe.
        const bool keep_right = maximum ? f1 < f2 : !(f1 < f2);
        if (keep_right) {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + g * (b - a);
            f2 = f(x2);
        } else {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - g * (b - a);
            f1 = f(x1);
        }
    }
    return {x1, f1, x2, f2};
}

}  // namespace coaxleak
