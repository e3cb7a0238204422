// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Gauss-Legendre rules on (0, 1) for the field junction's integrals: the
// fixed orders of its reaction sums (8, 12, 16) and the far-field orders,
// which grow with a wire's length in wavelengths.
#include <cstddef>

namespace coaxleak::field {

// Orders up to this are tabulated once, on first use; longer rules are
// worked out by the caller's request into its own storage.
inline constexpr int GAUSS_TABLED = 32;

// An n-point rule: nodes t[0] < ... < t[n-1] in (0, 1), weights summing to 1.
struct GaussRule {
    int n = 0;
    const double* t = nullptr;
    const double* w = nullptr;
};

// \brief The tabulated rule of order N (1 .. GAUSS_TABLED).
GaussRule gauss_rule(int n);

// \brief Works out the N-point rule (N >= 1) into T and W (N entries each):
// node i by Newton's method on the Legendre polynomial P_n from
// cos(pi (i - 0.25) / (n + 0.5)), P_n by its three-term recurrence, until the
// step is below 1e-15; weight 2 / ((1 - x^2) P_n'(x)^2); then mapped from
// (-1, 1) to (0, 1), ascending.
void gauss_legendre(int n, double* t, double* w);

}  // namespace coaxleak::field
