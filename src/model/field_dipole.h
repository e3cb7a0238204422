// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dipole alone over its ground image, as the field junction needs it:
// its input impedance ZD (a two-term Galerkin solution; the one-term
// induced-EMF closed form beside it), each half's share Z1 = ZD / 2, the
// reaction Z_LR between its two halves, and the power its left half radiates
// on its own. All of it depends on L, DIA, H and F alone, so that a caller
// changing only the coax, its route or the ground keeps it.
#include "model/field_maths.h"
#include "model/field_reaction.h"

namespace coaxleak::field {

// Euler's constant.
inline constexpr double EULER_GAMMA = 0.5772156649015329;

// \brief The cosine and sine integrals Ci(X) and Si(X), X > 0: their power
// series up to X = 4 (summed until a term falls below 1e-17 max(1, |sum|)),
// beyond that from E1(jX) by its continued fraction (modified Lentz method,
// until the step differs from 1 by less than 1e-16).
void ci_si(double x, double& ci, double& si);

// \brief The self impedance, referred to the current maximum, of a
// centre-fed wire of length LEN and radius A carrying the sinusoidal current
// sin k(LEN/2 - |z|) in free space (the induced-EMF closed form, u = k LEN):
//   R11 = (eta/2pi) [g + ln u - Ci u + 1/2 sin u (Si 2u - 2 Si u)
//                    + 1/2 cos u (g + ln(u/2) + Ci 2u - 2 Ci u)],
//   X11 = (eta/4pi) [2 Si u + cos u (2 Si u - Si 2u) - sin u (2 Ci u - Ci 2u - Ci(2 k A^2 / LEN))].
Cx closed_self(double len, double a, double k);

// \brief The mutual impedance of two parallel side-by-side wires of
// half-length HALF, D apart, both with the current sin k(HALF - |z|)
// (16-point Gauss-Legendre on (0, HALF)):
//   Z12 = j (eta/4pi) 2 int_0^h [e^(-jkR1)/R1 + e^(-jkR2)/R2 - 2 cos(kh) e^(-jkR0)/R0] sin k(h - z) dz,
// R1, R2 the distances to the ends at z -+ h, R0 to the centre.
Cx side_by_side(double half, double d, double k);

// The one-term dipole over its image: Z11, Z12 (the image at 2H with its
// current reversed) and ZD = (Z11 - Z12) / sin^2(kh), referred to the feed point.
struct OneTermDipole {
    Cx Z11, Z12, ZD;
    double sin2 = 0;  // sin^2(kh)
};
OneTermDipole one_term_dipole(double L, double DIA, double H, double F);

// What the field junction keeps of the dipole (L, DIA, H, F: the key).
struct DipoleParts {
    double L = 0, DIA = 0, H = 0, F = 0;
    Cx ZD;           // the dipole's input impedance over its image (two-term), ohms
    Cx Z1;           // ZD / 2: each half as the junction sees it
    Cx Z_LR;         // reaction of the left half on the right, image included (current f on each)
    double P_L = 0;  // power radiated by the left half alone over the ground, W for 1 A at the feed
    int half_nodes = 0;
    Cx Z11, Z12, Z22;       // the Galerkin matrix
    double v1 = 0, v2 = 0;  // the basis currents at the feed point
    WireSamples left;       // the left half for pair terms, current -f(s) (flowing in +x)
};

// \brief Works out every part of DipoleParts for the dipole L (m, tip to tip),
// wire diameter DIA (mm), height H (m) and frequency F (MHz).
DipoleParts dipole_parts(double L, double DIA, double H, double F);

}  // namespace coaxleak::field
