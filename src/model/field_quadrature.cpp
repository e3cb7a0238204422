// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/field_quadrature.h"

#include <array>
#include <numbers>

#include "model/field_maths.h"

#if defined(__FAST_MATH__)
#error "the antenna model must not be compiled with -ffast-math"
#endif

namespace coaxleak::field {

namespace {

// P_n(x) and P_n'(x).
void legendre(int n, double x, double& p, double& dp) {
    // The recurrence starts from P_0 = 1 and P_1 = x and leaves P_n in p1 and P_(n-1) in p0. For n
    // = 2, x = 0.5 it gives (3 * 0.5 * 0.5 - 1) / 2 = -0.125.
    double p0 = 1, p1 = x;
    for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
    }
    p = n == 0 ? 1 : p1;
    // Needs |x| != 1. The roots of P_n lie strictly inside (-1, 1).
    dp = (n * (x * p1 - p0)) / (x * x - 1);
}

// Rules 1 .. GAUSS_TABLED, each stored from offset n (n - 1) / 2.
struct Table {
    // Rule n follows 1 + 2 + ... + (n - 1) entries: rule 3 starts at offset 3.
    static constexpr std::size_t SIZE = GAUSS_TABLED * (GAUSS_TABLED + 1) / 2;
    std::array<double, SIZE> t{};
    std::array<double, SIZE> w{};
    Table() {
        for (int n = 1; n <= GAUSS_TABLED; ++n) {
            const auto at = static_cast<std::size_t>(n * (n - 1) / 2);
            gauss_legendre(n, t.data() + at, w.data() + at);
        }
    }
};

const Table& table() {
    // Built on the first call and kept, so the pointers in a GaussRule stay valid.
    static const Table tab;
    return tab;
}

}  // namespace

void gauss_legendre(int n, double* t, double* w) {
    for (int i = 1; i <= n; ++i) {
        double x = f_cos((std::numbers::pi * (i - 0.25)) / (n + 0.5));
        double p = 0, dp = 0;
        for (int it = 0; it < 100; ++it) {
            legendre(n, x, p, dp);
            const double step = p / dp;
            x -= step;
            if (f_abs(step) < 1e-15) break;
        }
        // p and dp still belong to the point before the last step; the weight needs P_n' at the
        // final x.
        legendre(n, x, p, dp);
        // Node i is the i-th largest; stored ascending, mapped to (0, 1).
        const auto k = static_cast<std::size_t>(n - i);
        t[k] = (x + 1) / 2;
        // The last halving scales the weight to (0, 1). For n = 1, x is 0 and dp is 1, giving t =
        // 0.5, w = 1.
        w[k] = (2 / ((1 - x * x) * (dp * dp))) / 2;
    }
}

GaussRule gauss_rule(int n) {
    const Table& tab = table();
    const auto at = static_cast<std::size_t>(n * (n - 1) / 2);
    return {n, tab.t.data() + at, tab.w.data() + at};
}

}  // namespace coaxleak::field
