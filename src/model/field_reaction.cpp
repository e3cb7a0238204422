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
    if (x < 0.05) {
        const double x2 = x * x, x4 = x2 * x2;
        return {(2.0 / 3 - (2 * x2) / 15) + x4 / 140, x2 / 15 - x4 / 210};
    }
    const double s = f_sin(x), c = f_cos(x);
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
    if (D2 > 0) K += (ab.B * (dot(a.u, D) * dot(ub, D))) / D2;
    return K;
}

}  // namespace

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

Cx pair_term(const WireSamples& p, const WireSamples& q, double k) {
    const double uu = dot(p.u, q.u);
    const double k2uu = (k * k) * uu;
    Cx total;
    for (std::size_t i = 0; i < p.r.size(); ++i) {
        // Sums over q of W_j I_q(s_j) G_ij and W_j I_q'(s_j) G_ij, G = e^(-jkR)/R.
        Cx accI, accD;
        const Vec3 ri = p.r[i];
        for (std::size_t j = 0; j < q.r.size(); ++j) {
            const double dx = ri.x - q.r[j].x, dy = ri.y - q.r[j].y, dz = ri.z - q.r[j].z;
            const double R = f_sqrt((dx * dx + dy * dy) + dz * dz);
            if (!(R > 0)) continue;
            const double kR = k * R;
            const Cx G{f_cos(kR) / R, -f_sin(kR) / R};
            accI = accI + mul(q.WI[j], G);
            accD = accD + mul(q.WdI[j], G);
        }
        total = total + (mul(mul(p.WI[i], accI), k2uu) - mul(p.WdI[i], accD));
    }
    // j eta/(4 pi k) times the sum.
    const double c = ETA / ((4 * std::numbers::pi) * k);
    return {-total.im * c, total.re * c};
}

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
