// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The field junction's building blocks: straight wires over a perfectly
// conducting ground, the reaction (induced-EMF) integrals between the
// currents on two of them, and the power that a set of current samples
// radiates over the ground. Pure arithmetic.
//
// Units: metres, amperes (peak), ohms; k is the wave number 2 pi / lambda.
// A wire runs from r0 along the unit vector u for its length l, carrying a
// current I(s) along u at distance s from r0 (0 <= s <= l), with I'(s) its
// derivative dI/ds.
#include <array>
#include <cstddef>
#include <numbers>

#include "model/field_maths.h"
#include "model/field_quadrature.h"

namespace coaxleak::field {

// The free-space wave impedance 120 pi, ohms.
inline constexpr double ETA = 120 * std::numbers::pi;

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
inline double dot(Vec3 a, Vec3 b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
// The mirror point in the ground plane z = 0.
inline Vec3 mirror(Vec3 a) { return {a.x, a.y, -a.z}; }

// A wire's current and its derivative at one point.
struct CurrentAt {
    Cx I;
    Cx dI;
};

// Points per wire in a pair term; outer and inner points of a self term.
inline constexpr int PAIR_POINTS = 12;
inline constexpr int SELF_OUTER = 12;
inline constexpr int SELF_INNER = 8;

// A wire sampled for pair terms: PAIR_POINTS Gauss-Legendre points t_m on
// (0, 1) mapped to cluster at both ends, where wires meet,
//   s_m = l (3 t_m^2 - 2 t_m^3),  W_m = 6 l t_m (1 - t_m) w_m,
// with the position, W_m times the current and W_m times its derivative.
struct WireSamples {
    Vec3 u;
    std::array<Vec3, PAIR_POINTS> r;
    std::array<Cx, PAIR_POINTS> WI;
    std::array<Cx, PAIR_POINTS> WdI;
};

// \brief Samples the wire (R0, U, LEN) with the current CUR(s) -> CurrentAt.
template <class Cur>
WireSamples sample_wire(Vec3 r0, Vec3 u, double len, Cur&& cur) {
    const GaussRule g = gauss_rule(PAIR_POINTS);
    WireSamples ws;
    ws.u = u;
    for (int m = 0; m < PAIR_POINTS; ++m) {
        const double t = g.t[m];
        const double s = len * ((3 * (t * t)) - 2 * (t * t * t));
        const double W = ((6 * len) * t * (1 - t)) * g.w[m];
        const auto i = static_cast<std::size_t>(m);
        ws.r[i] = {r0.x + s * u.x, r0.y + s * u.y, r0.z + s * u.z};
        const CurrentAt c = cur(s);
        ws.WI[i] = mul(c.I, W);
        ws.WdI[i] = mul(c.dI, W);
    }
    return ws;
}

// \brief The wire's image in the ground: start and points mirrored, direction
// (ux, uy, -uz), current and derivative negated (a horizontal current
// reversed, a vertical one keeping its sense).
WireSamples image_of(const WireSamples& w);

// \brief Pair term: the reaction between the currents of two different wires
// (or a wire and an image),
//   Z(p, q) = (j eta / (4 pi k)) sum_i sum_j W_i W_j
//             [k^2 (u_p . u_q) I_p(s_i) I_q(s_j) - I_p'(s_i) I_q'(s_j)] e^(-jkR_ij) / R_ij,
// R_ij the distance between the two points (a coincident pair is skipped).
// Products are I I, not I I*: a reaction, not a power.
Cx pair_term(const WireSamples& p, const WireSamples& q, double k);

// The kernel e^(-jkR_ij) / R_ij between the points of two sampled wires:
// what every pair term between wires on the same two lines shares, whatever
// their currents. It depends on the points' places alone, so that a caller
// may keep it while only the currents change.
// Its entries are left unset until a kernel function fills them all (a
// cache's room for kernels is not cleared first).
struct PairKernel {
    struct Value {
        double re, im;
    };
    std::array<Value, PAIR_POINTS * PAIR_POINTS> G;
    // Coincident pairs: left out of the sum (SKIP[ij], for a kernel of
    // direct_kernel) rather than counted with G = 0 (pair_kernel's).
    bool skips = false;
    std::array<bool, PAIR_POINTS * PAIR_POINTS> skip;
    PairKernel() {}  // leaves the entries unset
};
// \brief The kernel for the pair terms of the dipole and of a vertical braid
// wire with its image: two wires on one line take their phases as products
// (e^(-jk sigma_j) e^(jk tau_i)), any other pair each its own; 0 for a
// coincident pair.
void pair_kernel(const WireSamples& p, const WireSamples& q, double k, PairKernel& g);
inline PairKernel pair_kernel(const WireSamples& p, const WireSamples& q, double k) {
    PairKernel g;
    pair_kernel(p, q, k, g);
    return g;
}
// \brief The kernel of pair_term(P, Q, k) into G: each pair's own phase,
// coincident pairs skipped; pair_term(G, p, q, k) then has its bits.
void direct_kernel(const WireSamples& p, const WireSamples& q, double k, PairKernel& g);

// \brief The pair term Z(p, q) with the kernel of P's and Q's lines given.
Cx pair_term(const PairKernel& g, const WireSamples& p, const WireSamples& q, double k);

// What a self term takes of its wire's length, the distance RHO and k alone:
// the kernel's part at every inner point, (e^(-jkR) - 1) / R and 1 / R,
// which depends on the distance |e - s_i| to the end alone (the outer points
// lie symmetrically, l - s_i being s_(n-1-i), so the distances s_i serve
// both sides), and at every outer point the closed-form integral of 1/R over
// the whole wire, asinh((LEN - s_i)/rho) + asinh(s_i/rho).
// Unset until self_kernel fills it, as a PairKernel.
struct SelfKernel {
    struct Kern {
        double em1_re, em1_im;  // (e^(-jkR) - 1) / R
        double inv_R;
    };
    std::array<Kern, SELF_OUTER * SELF_INNER> kern;
    std::array<double, SELF_OUTER> ends;
    SelfKernel() {}  // leaves the entries unset
};
// \brief The self term's kernel for a wire of length LEN at distance RHO, into G.
void self_kernel(double len, double rho, double k, SelfKernel& g);

// \brief Self terms Zs(p, q; rho, sigma): two currents CP and CQ on the line of
// one wire of length LEN, source and field lines RHO apart (the wire's radius
// for a wire with itself; twice the height for a horizontal wire with its own
// image, SIGMA = -1 then for the image's negated current). With
// F(s, s') = k^2 I_p(s) I_q(s') - I_p'(s) I_q'(s') and the thin-wire kernel
// e^(-jkR)/R, R = sqrt((s - s')^2 + rho^2):
//  - outer points: SELF_OUTER Gauss-Legendre points s_i = LEN t_i, weights LEN w_i;
//  - the 1/R part of F(s_i, s_i) / R integrated in closed form,
//    F0 [asinh((LEN - s_i)/rho) + asinh(s_i/rho)];
//  - the smooth rest, [F (e^(-jkR) - 1) + (F - F0)] / R, by SELF_INNER
//    Gauss-Legendre points x_m on each side of s_i towards the end e, mapped
//    s' = s_i + (e - s_i) x_m^2 with weight 2 |e - s_i| x_m w_m (dense near s_i);
//  - Zs = sigma (j eta / (4 pi k)) sum_i LEN w_i S_i.
// N terms of one pair of currents at once, term e with the kernel G[e] of
// its distance and SIGMA[e], into Z[e]: the currents and F are worked out once
// for all of them, each term summed as if alone.
// CP may offer outer_at(i, s): its value at outer point i, which lies at s; CQ
// may offer that and inner(i, side, m, s'): its value at inner point m on
// side 0 (towards s = 0) or 1 of outer point i, which lies at s', each worked
// out in a way of its own.
template <std::size_t N, class CurP, class CurQ>
void self_terms(const std::array<const SelfKernel*, N>& G, const std::array<double, N>& sigma, double len, CurP&& cp,
                CurQ&& cq, double k, std::array<Cx, N>& Z) {
    const GaussRule outer = gauss_rule(SELF_OUTER);
    const GaussRule inner = gauss_rule(SELF_INNER);
    const double k2 = k * k;
    std::array<Cx, N> total{};
    for (int i = 0; i < SELF_OUTER; ++i) {
        const double s = len * outer.t[i];
        CurrentAt p, q0;
        if constexpr (requires { cp.outer_at(i, s); }) {
            p = cp.outer_at(i, s);
        } else {
            p = cp(s);
        }
        if constexpr (requires { cq.outer_at(i, s); }) {
            q0 = cq.outer_at(i, s);
        } else {
            q0 = cq(s);
        }
        const Cx kIp = mul(p.I, k2);
        // F(s_i, s_i) and its closed-form 1/R integral over the whole wire.
        const Cx F0 = mul(kIp, q0.I) - mul(p.dI, q0.dI);
        std::array<Cx, N> S;
        for (std::size_t e = 0; e < N; ++e) S[e] = mul(F0, G[e]->ends[static_cast<std::size_t>(i)]);
        // The smooth remainder on both sides of s_i.
        for (int side = 0; side < 2; ++side) {
            const double d = (side == 0 ? 0.0 : len) - s;
            const double ad = f_abs(d);
            const int row = side == 0 ? i : SELF_OUTER - 1 - i;
            for (int m = 0; m < SELF_INNER; ++m) {
                const double x = inner.t[m];
                const double sp = s + d * (x * x);
                const double Wp = ((2 * ad) * x) * inner.w[m];
                // A current that knows the rule's points takes them by index.
                CurrentAt q;
                if constexpr (requires { cq.inner(i, side, m, sp); }) {
                    q = cq.inner(i, side, m, sp);
                } else {
                    q = cq(sp);
                }
                const Cx F = mul(kIp, q.I) - mul(p.dI, q.dI);
                const Cx dF = F - F0;
                const auto at = static_cast<std::size_t>(row * SELF_INNER + m);
                for (std::size_t e = 0; e < N; ++e) {
                    const SelfKernel::Kern& kr = G[e]->kern[at];
                    // [F (e^(-jkR) - 1) + (F - F0)] / R.
                    const Cx term = mul(F, Cx{kr.em1_re, kr.em1_im}) + mul(dF, kr.inv_R);
                    S[e] = S[e] + mul(term, Wp);
                }
            }
        }
        for (std::size_t e = 0; e < N; ++e) total[e] = total[e] + mul(S[e], len * outer.w[i]);
    }
    // sigma j eta/(4 pi k) times the sum.
    for (std::size_t e = 0; e < N; ++e) {
        const double c = (sigma[e] * ETA) / ((4 * std::numbers::pi) * k);
        Z[e] = {-total[e].im * c, total[e].re * c};
    }
}

// \brief The self term Zs(p, q; rho, sigma) with the kernel G of its wire and
// distance given.
template <class CurP, class CurQ>
Cx self_term(const SelfKernel& G, double len, CurP&& cp, CurQ&& cq, double sigma, double k) {
    std::array<Cx, 1> Z;
    self_terms<1>({&G}, {sigma}, len, cp, cq, k, Z);
    return Z[0];
}

// \brief The self term Zs(p, q; rho, sigma) of the wire of length LEN.
template <class CurP, class CurQ>
Cx self_term(double len, CurP&& cp, CurQ&& cq, double rho, double sigma, double k) {
    SelfKernel g;
    self_kernel(len, rho, k, g);
    return self_term(g, len, cp, cq, sigma, k);
}

// Most far-field points on one stretch: 6 per wavelength resolve about 21
// wavelengths; a longer stretch (far beyond what 12 points per wire of the
// reaction sums resolve) keeps this many, so that its cost stays bounded.
inline constexpr int FAR_POINTS_MAX = 128;

// Far-field points on a stretch of LEN metres: 6 per wavelength, at least 2,
// at most FAR_POINTS_MAX (also for a length that is not a number). A length
// within 1e-9 of a whole number of sixth-waves counts as that many.
inline int far_points(double len, double lambda) {
    const double n = std::ceil(((6 * len) / lambda) - 1e-9);
    if (!(n >= 2)) return 2;
    if (n > FAR_POINTS_MAX) return FAR_POINTS_MAX;
    return static_cast<int>(n);
}

// One far-field sample: a point r on a wire of direction u, its quadrature
// weight (m) and its current.
struct FarNode {
    Vec3 r;
    Vec3 u;
    double w = 0;
    Cx I;
};

// \brief The power (W, for the currents as given, peak) that the NODES radiate
// together over the ground, with each node's share written to SHARE (its full
// row of the double sum):
//   P = (eta k^2 / (8 pi)) sum_i sum_j w_i w_j Re(I_i I_j*) [K(i, j) + K(i, j')],
// with j' node j's image, (x, y, -z) with direction (-ux, -uy, uz) and the same
// current, and the kernel, D = r_i - r_j, x = k |D|,
//   K(i, j) = A(x) (u_i . u_j) + B(x) (u_i . D)(u_j . D) / |D|^2,
//   A(x) = j0(x) - j1(x)/x,  B(x) = j2(x)  (spherical Bessel functions),
// without the B term where D = 0. Summed over i <= j, each off-diagonal
// term counted in both rows.
double node_power(const FarNode* nodes, std::size_t n, double k, double* share);

// \brief K(i, j) + K(i, j') of node_power for i <= j, row by row, into KS
// (n (n + 1) / 2 entries): what node_power needs of the nodes' places and
// directions, kept while only their currents change.
void far_kernels(const FarNode* nodes, std::size_t n, double k, double* ks);

// \brief node_power with the kernels KS of far_kernels for the same nodes.
double node_power(const double* ks, const FarNode* nodes, std::size_t n, double k, double* share);

}  // namespace coaxleak::field
