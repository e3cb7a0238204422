// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/field_reaction.h"

#if defined(__FAST_MATH__)
#error "the antenna model must not be compiled with -ffast-math"
#endif

namespace coaxleak::field {

namespace {

// A(x) and B(x) of the far-field kernel: the power series below x = 0.05,
// where the Bessel forms lose their digits to cancellation.
struct KernelAB {
    double A, B;
};
KernelAB kernel_ab(double x) {
    // The series also serves x = 0, where the forms below would divide by zero: a node paired with
    // itself gets A = 2/3 and B = 0.
    if (x < 0.05) {
        const double x2 = x * x, x4 = x2 * x2;
        return {(2.0 / 3 - (2 * x2) / 15) + x4 / 140, x2 / 15 - x4 / 210};
    }
    const maths::SinCos t = f_sincos(x);
    const double s = t.sin, c = t.cos;
    const double j0 = s / x;
    const double j1 = s / (x * x) - c / x;
    const double j2 = (3 / (x * x) - 1) * (s / x) - (3 * c) / (x * x);
    return {j0 - j1 / x, j2};
}

// K between node a and a point at rb with direction ub.
double kernel(const FarNode& a, Vec3 rb, Vec3 ub, double k) {
    const Vec3 D{a.r.x - rb.x, a.r.y - rb.y, a.r.z - rb.z};
    const double D2 = dot(D, D);
    const double dist = f_sqrt(D2);
    const KernelAB ab = kernel_ab(k * dist);
    double K = ab.A * dot(a.u, ub);
    // Leaving the term out at D = 0 avoids 0/0 and agrees with the limit, since B falls off as
    // x^2.
    if (D2 > 0) K += (ab.B * (dot(a.u, D) * dot(ub, D))) / D2;
    return K;
}

}  // namespace

// Point i of the image mirrors point i of the wire, and the weights stay inside WI and WdI. For u
// = (0, 0, 1) both the direction and the current change sign, so their product still points up;
// for u = (1, 0, 0) only the current does, so it reverses.
WireSamples image_of(const WireSamples& w) {
    WireSamples m;
    m.u = {w.u.x, w.u.y, -w.u.z};
    for (std::size_t i = 0; i < w.r.size(); ++i) {
        m.r[i] = mirror(w.r[i]);
        m.WI[i] = -w.WI[i];
        m.WdI[i] = -w.WdI[i];
    }
    return m;
}

void pair_kernel(const WireSamples& p, const WireSamples& q, double k, PairKernel& g) {
    // G may be a reused kernel, so flags left by direct_kernel must be cleared, or pair_term would
    // leave out entries filled here.
    g.skips = false;
    g.skip.fill(false);
    // Two wires on one line, apart (a vertical wire and its image): the
    // phase e^(-jkR) of R = sigma_j - tau_i, their places along the line, is
    // e^(-jk sigma_j) e^(jk tau_i), 24 phases in place of 144.
    const Vec3 o = p.r[0], u = p.u;
    std::array<double, PAIR_POINTS> tau{}, sig{};
    // The tests for one line are exact, with no tolerance. A pair that misses by a rounding error
    // takes the general loop below, which costs more sines and cosines but needs no special
    // geometry.
    bool line = f_abs(dot(p.u, q.u)) == 1;
    // Stops at the first point off the line, leaving tau and sig partly filled; they are read
    // further on only if line is still true.
    for (std::size_t i = 0; i < p.r.size() && line; ++i) {
        const Vec3 dp{p.r[i].x - o.x, p.r[i].y - o.y, p.r[i].z - o.z};
        const Vec3 dq{q.r[i].x - o.x, q.r[i].y - o.y, q.r[i].z - o.z};
        tau[i] = dot(dp, u);
        sig[i] = dot(dq, u);
        const Vec3 offp{dp.x - tau[i] * u.x, dp.y - tau[i] * u.y, dp.z - tau[i] * u.z};
        const Vec3 offq{dq.x - sig[i] * u.x, dq.y - sig[i] * u.y, dq.z - sig[i] * u.z};
        line = dot(offp, offp) == 0 && dot(offq, offq) == 0;
    }
    if (line) {
        // The extremes are searched for because q may run against u, as a vertical wire's image
        // does, so that its sig values descend.
        double tmin = tau[0], tmax = tau[0], smin = sig[0], smax = sig[0];
        for (std::size_t i = 1; i < tau.size(); ++i) {
            tmin = tau[i] < tmin ? tau[i] : tmin;
            tmax = tau[i] > tmax ? tau[i] : tmax;
            smin = sig[i] < smin ? sig[i] : smin;
            smax = sig[i] > smax ? sig[i] : smax;
        }
        // q beyond p (dir = +1) or before it (dir = -1): R = dir (sigma - tau).
        const double dir = smin > tmax ? 1 : (smax < tmin ? -1 : 0);
        // dir is 0 when the two stretches touch or overlap. The sign of sigma - tau could then
        // differ between pairs, or R be zero, so the general loop takes over. With tau in 1 .. 2
        // and sigma in -2 .. -1, dir is -1 and R = tau - sigma.
        if (dir != 0) {
            std::array<Cx, PAIR_POINTS> et{}, es{};
            for (std::size_t i = 0; i < tau.size(); ++i) {
                const maths::SinCos tt = f_sincos(k * tau[i]), ts = f_sincos(k * sig[i]);
                et[i] = {tt.cos, dir * tt.sin};   // e^(j dir k tau)
                es[i] = {ts.cos, -dir * ts.sin};  // e^(-j dir k sigma)
            }
            for (std::size_t i = 0; i < p.r.size(); ++i) {
                for (std::size_t j = 0; j < q.r.size(); ++j) {
                    // No test for zero is needed: the stretches are strictly apart, so dir makes
                    // each R positive.
                    const double inv_R = 1 / (dir * (sig[j] - tau[i]));
                    const Cx G = mul(mul(es[j], et[i]), inv_R);
                    g.G[i * PAIR_POINTS + j] = {G.re, G.im};
                }
            }
            return;
        }
    }
    for (std::size_t i = 0; i < p.r.size(); ++i) {
        const Vec3 ri = p.r[i];
        for (std::size_t j = 0; j < q.r.size(); ++j) {
            const double dx = ri.x - q.r[j].x, dy = ri.y - q.r[j].y, dz = ri.z - q.r[j].z;
            const double R = f_sqrt((dx * dx + dy * dy) + dz * dz);
            // Starts at zero, which is what a coincident pair stores; pair_term then adds it as a
            // zero term.
            Cx G;
            if (R > 0) {
                const double kR = k * R, inv_R = 1 / R;
                const maths::SinCos t = f_sincos(kR);
                G = {t.cos * inv_R, -t.sin * inv_R};
            }
            g.G[i * PAIR_POINTS + j] = {G.re, G.im};
        }
    }
}

// Unlike pair_kernel this takes no shortcut for wires on one line, and it writes each skip entry
// itself, so a reused G needs no clearing.
void direct_kernel(const WireSamples& p, const WireSamples& q, double k, PairKernel& g) {
    g.skips = false;
    for (std::size_t i = 0; i < p.r.size(); ++i) {
        const Vec3 ri = p.r[i];
        for (std::size_t j = 0; j < q.r.size(); ++j) {
            const double dx = ri.x - q.r[j].x, dy = ri.y - q.r[j].y, dz = ri.z - q.r[j].z;
            const double R = f_sqrt((dx * dx + dy * dy) + dz * dz);
            const std::size_t ij = i * PAIR_POINTS + j;
            // Written as a negation so that an R that is not a number is skipped too, and not only
            // R = 0.
            g.skip[ij] = !(R > 0);
            if (g.skip[ij]) {
                g.skips = true;
                g.G[ij] = {0, 0};
                continue;
            }
            const double kR = k * R, inv_R = 1 / R;
            const maths::SinCos t = f_sincos(kR);
            g.G[ij] = {t.cos * inv_R, -t.sin * inv_R};
        }
    }
}

Cx pair_term(const PairKernel& g, const WireSamples& p, const WireSamples& q, double k) {
    // The factor k^2 (u_p . u_q) is the same for all point pairs, so it is applied once per outer
    // point, after the sums over q.
    const double k2uu = (k * k) * dot(p.u, q.u);
    Cx total;
    for (std::size_t i = 0; i < p.r.size(); ++i) {
        // Sums over q of W_j I_q(s_j) G_ij and W_j I_q'(s_j) G_ij.
        Cx accI, accD;
        const PairKernel::Value* G = g.G.data() + i * PAIR_POINTS;
        if (!g.skips) {
            for (std::size_t j = 0; j < q.r.size(); ++j) {
                const Cx Gj{G[j].re, G[j].im};
                accI = accI + mul(q.WI[j], Gj);
                accD = accD + mul(q.WdI[j], Gj);
            }
        } else {
            for (std::size_t j = 0; j < q.r.size(); ++j) {
                if (g.skip[i * PAIR_POINTS + j]) continue;
                const Cx Gj{G[j].re, G[j].im};
                accI = accI + mul(q.WI[j], Gj);
                accD = accD + mul(q.WdI[j], Gj);
            }
        }
        total = total + (mul(mul(p.WI[i], accI), k2uu) - mul(p.WdI[i], accD));
    }
    // j eta/(4 pi k) times the sum.
    const double c = ETA / ((4 * std::numbers::pi) * k);
    // Multiplying by j turns re + j im into -im + j re.
    return {-total.im * c, total.re * c};
}

Cx pair_term(const WireSamples& p, const WireSamples& q, double k) {
    PairKernel g;
    direct_kernel(p, q, k, g);
    return pair_term(g, p, q, k);
}

// Needs rho > 0: it keeps R above zero even at ds = 0, and the asinh arguments divide by it.
void self_kernel(double len, double rho, double k, SelfKernel& g) {
    const GaussRule outer = gauss_rule(SELF_OUTER);
    const GaussRule inner = gauss_rule(SELF_INNER);
    for (int i = 0; i < SELF_OUTER; ++i) {
        const double ad = len * outer.t[i];
        for (int m = 0; m < SELF_INNER; ++m) {
            const double x = inner.t[m];
            // Must stay the mapping that self_terms uses for its inner points, s + d x^2, or
            // kernel and current would be taken at different places. self_terms reads row i for
            // the side towards s = 0 and row SELF_OUTER - 1 - i for the other: for i = 2 that is
            // row 9, as 1 - t_2 = t_9.
            const double ds = ad * (x * x);
            const double R = f_sqrt(ds * ds + rho * rho);
            const double kR = k * R, inv_R = 1 / R;
            const maths::SinCos t = f_sincos(kR);
            g.kern[static_cast<std::size_t>(i * SELF_INNER + m)] = {(t.cos - 1) * inv_R, -t.sin * inv_R, inv_R};
        }
        // s_i is the same product as ad above.
        const double s = len * outer.t[i];
        g.ends[static_cast<std::size_t>(i)] = f_asinh((len - s) / rho) + f_asinh(s / rho);
    }
}

// Row i holds n - i entries. For n = 3 the order is (0,0), (0,1), (0,2), (1,1), (1,2), (2,2), and
// node_power must walk the pairs in this same order.
void far_kernels(const FarNode* nodes, std::size_t n, double k, double* ks) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const FarNode& a = nodes[i];
        for (std::size_t j = i; j < n; ++j) {
            const FarNode& b = nodes[j];
            // The sign sits in the direction here, not in the current as in image_of, because
            // node_power uses the same current for a node and its image.
            const Vec3 ub_img{-b.u.x, -b.u.y, b.u.z};
            ks[at++] = kernel(a, b.r, b.u, k) + kernel(a, mirror(b.r), ub_img, k);
        }
    }
}

double node_power(const double* ks, const FarNode* nodes, std::size_t n, double k, double* share) {
    const double c = (ETA * (k * k)) / (8 * std::numbers::pi);
    for (std::size_t i = 0; i < n; ++i) share[i] = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const FarNode& a = nodes[i];
        for (std::size_t j = i; j < n; ++j) {
            const FarNode& b = nodes[j];
            const double re = a.I.re * b.I.re + a.I.im * b.I.im;  // Re(I_i I_j*)
            const double term = ((a.w * b.w) * re) * ks[at++];
            share[i] += term;
            // An off-diagonal term stands for both (i, j) and (j, i), so each node is credited
            // once. With two nodes, share[0] is c (T00 + T01) and P is c (T00 + 2 T01 + T11).
            if (j != i) share[j] += term;
        }
    }
    // P is added up from the scaled shares, so it is their sum as rounded in this order. With n =
    // 0 it is 0.
    double P = 0;
    for (std::size_t i = 0; i < n; ++i) {
        share[i] *= c;
        P += share[i];
    }
    return P;
}

// Works out each kernel in place, with the same expression and pair order as far_kernels, and so
// needs no storage for them. A change to the sums in one overload has to be made in the other as
// well.
double node_power(const FarNode* nodes, std::size_t n, double k, double* share) {
    const double c = (ETA * (k * k)) / (8 * std::numbers::pi);
    for (std::size_t i = 0; i < n; ++i) share[i] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const FarNode& a = nodes[i];
        for (std::size_t j = i; j < n; ++j) {
            const FarNode& b = nodes[j];
            const double re = a.I.re * b.I.re + a.I.im * b.I.im;  // Re(I_i I_j*)
            const Vec3 ub_img{-b.u.x, -b.u.y, b.u.z};
            const double K = kernel(a, b.r, b.u, k) + kernel(a, mirror(b.r), ub_img, k);
            const double term = ((a.w * b.w) * re) * K;
            share[i] += term;
            if (j != i) share[j] += term;
        }
    }
    double P = 0;
    for (std::size_t i = 0; i < n; ++i) {
        share[i] *= c;
        P += share[i];
    }
    return P;
}

}  // namespace coaxleak::field
