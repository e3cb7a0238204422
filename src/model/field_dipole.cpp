// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/field_dipole.h"

#include <array>
#include <numbers>
#include <vector>

#if defined(__FAST_MATH__)
#error "the antenna model must not be compiled with -ffast-math"
#endif

namespace coaxleak::field {

namespace {

constexpr double PI = std::numbers::pi;

// The self terms Zs(L_m, L_n; a, +1) of the two basis currents on the left
// half, (m, n) = (1, 1), (1, 2), (2, 2) into ZS: the rule of self_term, with
// the kernel and the basis currents at each inner point worked out once for
// all three. On the left half the currents are -b_n, so
// F = k^2 b_m(s) b_n(s') - b_m'(s) b_n'(s'), real.
void galerkin_self(double h, double a, double k, Cx* zs) {
    const GaussRule outer = gauss_rule(SELF_OUTER);
    const GaussRule inner = gauss_rule(SELF_INNER);
    const double k2 = k * k, kh = k * h;
    const maths::SinCos tkh = f_sincos(kh);
    const double skh = tkh.sin, ckh = tkh.cos;
    // b1, b1', b2, b2' at s from sin ks and cos ks.
    struct Basis {
        double b[2], db[2];
    };
    auto basis = [k, skh, ckh](double s) {
        const maths::SinCos ts = f_sincos(k * s);
        const double sn = ts.sin, cs = ts.cos;
        // sin k(h - s) = sin kh cos ks - cos kh sin ks, and likewise the cosine.
        const double s1 = skh * cs - ckh * sn, c1 = ckh * cs + skh * sn;
        return Basis{{s1, cs - ckh}, {-k * c1, -k * sn}};
    };
    constexpr int mn[3][2] = {{0, 0}, {0, 1}, {1, 1}};
    // The kernel's part by the distance |e - s_i| alone, as in self_term.
    struct Kern {
        double em1_re, em1_im, inv_R;  // e^(-jkR) - 1, 1 / R
    };
    std::array<Kern, SELF_OUTER * SELF_INNER> kern;
    for (int i = 0; i < SELF_OUTER; ++i) {
        const double ad = h * outer.t[i];
        for (int mi = 0; mi < SELF_INNER; ++mi) {
            const double x = inner.t[mi];
            const double ds = ad * (x * x);
            const double R = f_sqrt(ds * ds + a * a);
            const double kR = k * R;
            const maths::SinCos t = f_sincos(kR);
            kern[static_cast<std::size_t>(i * SELF_INNER + mi)] = {t.cos - 1, -t.sin, 1 / R};
        }
    }
    Cx total[3];
    for (int i = 0; i < SELF_OUTER; ++i) {
        const double s = h * outer.t[i];
        const Basis p = basis(s);
        double F0[3];
        Cx S[3];
        const double ends = f_asinh((h - s) / a) + f_asinh(s / a);
        for (int e = 0; e < 3; ++e) {
            const int m = mn[e][0], n = mn[e][1];
            F0[e] = k2 * p.b[m] * p.b[n] - p.db[m] * p.db[n];
            S[e] = {F0[e] * ends, 0};
        }
        for (int side = 0; side < 2; ++side) {
            const double d = (side == 0 ? 0.0 : h) - s;
            const double ad = f_abs(d);
            for (int mi = 0; mi < SELF_INNER; ++mi) {
                const double x = inner.t[mi];
                const double sp = s + d * (x * x);
                const double Wp = ((2 * ad) * x) * inner.w[mi];
                const int row = side == 0 ? i : SELF_OUTER - 1 - i;
                const Kern& kr = kern[static_cast<std::size_t>(row * SELF_INNER + mi)];
                const double em1_re = kr.em1_re, em1_im = kr.em1_im, inv_R = kr.inv_R;
                const Basis q = basis(sp);
                for (int e = 0; e < 3; ++e) {
                    const int m = mn[e][0], n = mn[e][1];
                    const double F = k2 * p.b[m] * q.b[n] - p.db[m] * q.db[n];
                    // [F (e^(-jkR) - 1) + (F - F0)] / R.
                    S[e] = S[e] + mul(Cx{F * em1_re + (F - F0[e]), F * em1_im}, Wp * inv_R);
                }
            }
        }
        for (int e = 0; e < 3; ++e) total[e] = total[e] + mul(S[e], h * outer.w[i]);
    }
    const double c = ETA / ((4 * PI) * k);
    for (int e = 0; e < 3; ++e) zs[e] = {-total[e].im * c, total[e].re * c};
}

}  // namespace

void ci_si(double x, double& ci, double& si) {
    if (x <= 4) {
        // Si x = sum (-1)^n x^(2n+1) / ((2n+1) (2n+1)!),
        // Ci x = g + ln x + sum_{n>=1} (-1)^n x^(2n) / (2n (2n)!).
        const double x2 = x * x;
        double t = x;  // (-1)^n x^(2n+1) / (2n+1)!
        double s = 0;
        for (int n = 0; n < 200; ++n) {
            const double term = t / (2 * n + 1);
            s += term;
            if (f_abs(term) < 1e-17 * (f_abs(s) > 1 ? f_abs(s) : 1)) break;
            t = -(t * x2) / ((2 * n + 2) * (2 * n + 3));
        }
        double u = -x2 / 2;  // (-1)^n x^(2n) / (2n)!
        double c = 0;
        for (int n = 1; n < 200; ++n) {
            const double term = u / (2 * n);
            c += term;
            if (f_abs(term) < 1e-17 * (f_abs(c) > 1 ? f_abs(c) : 1)) break;
            u = -(u * x2) / ((2 * n + 1) * (2 * n + 2));
        }
        si = s;
        ci = (EULER_GAMMA + f_log(x)) + c;
        return;
    }
    // E1(jx) = e^(-jx) / (1 + jx - 1 / (3 + jx - 4 / (5 + jx - ...))), by the
    // modified Lentz method.
    Cx b{1, x};
    Cx c{1e300, 0};
    Cx d = inv(b);
    Cx f = d;
    for (int i = 1; i < 100000; ++i) {
        const double a = -static_cast<double>(i) * i;
        b = b + Cx{2, 0};
        d = inv(mul(d, a) + b);
        c = b + mul(inv(c), a);
        const Cx delta = mul(c, d);
        f = mul(f, delta);
        if (mag(delta - Cx{1, 0}) < 1e-16) break;
    }
    const maths::SinCos tx = f_sincos(x);
    const Cx e1 = mul(f, Cx{tx.cos, -tx.sin});
    ci = -e1.re;
    si = PI / 2 + e1.im;
}

Cx closed_self(double len, double a, double k) {
    const double u = k * len;
    double ciu, siu, ci2u, si2u, cia, sia;
    ci_si(u, ciu, siu);
    ci_si(2 * u, ci2u, si2u);
    ci_si((2 * k * (a * a)) / len, cia, sia);
    const maths::SinCos tu = f_sincos(u);
    const double su = tu.sin, cu = tu.cos;
    const double R = (ETA / (2 * PI)) * ((((EULER_GAMMA + f_log(u)) - ciu) + (0.5 * su) * (si2u - 2 * siu)) +
                                         (0.5 * cu) * (((EULER_GAMMA + f_log(u / 2)) + ci2u) - 2 * ciu));
    const double X = (ETA / (4 * PI)) * ((2 * siu + cu * (2 * siu - si2u)) - su * ((2 * ciu - ci2u) - cia));
    return {R, X};
}

Cx side_by_side(double half, double d, double k) {
    const GaussRule g = gauss_rule(16);
    const double h = half, ckh = f_cos(k * h), d2 = d * d;
    Cx sum;
    for (int i = 0; i < g.n; ++i) {
        const double z = h * g.t[i], w = h * g.w[i];
        const double R1 = f_sqrt(d2 + (z - h) * (z - h));
        const double R2 = f_sqrt(d2 + (z + h) * (z + h));
        const double R0 = f_sqrt(d2 + z * z);
        // e^(-jkR1)/R1 + e^(-jkR2)/R2 - 2 cos(kh) e^(-jkR0)/R0.
        const maths::SinCos t1 = f_sincos(k * R1), t2 = f_sincos(k * R2), t0 = f_sincos(k * R0);
        const Cx e1 = mul(Cx{t1.cos, -t1.sin}, 1 / R1);
        const Cx e2 = mul(Cx{t2.cos, -t2.sin}, 1 / R2);
        const Cx e0 = mul(Cx{t0.cos, -t0.sin}, (2 * ckh) / R0);
        sum = sum + mul((e1 + e2) - e0, f_sin(k * (h - z)) * w);
    }
    // j (eta/4pi) 2 times the integral.
    const double c = (ETA / (4 * PI)) * 2;
    return {-sum.im * c, sum.re * c};
}

OneTermDipole one_term_dipole(double L, double DIA, double H, double F) {
    const double lambda = 300 / F, k = (2 * PI) / lambda, h = L / 2, a = DIA / 2000;
    OneTermDipole o;
    o.Z11 = closed_self(L, a, k);
    o.Z12 = side_by_side(h, 2 * H, k);
    const double s = f_sin(k * h);
    o.sin2 = s * s;
    o.ZD = mul(o.Z11 - o.Z12, 1 / o.sin2);
    return o;
}

DipoleParts dipole_parts(double L, double DIA, double H, double F) {
    DipoleParts p;
    p.L = L;
    p.DIA = DIA;
    p.H = H;
    p.F = F;
    const double lambda = 300 / F, k = (2 * PI) / lambda, h = L / 2, a = DIA / 2000;
    const double kh = k * h;
    const Vec3 feed{0, 0, H}, west{-1, 0, 0}, east{1, 0, 0};

    // The two basis currents along a half, s from the feed point:
    // b1 = sin k(h - s), b2 = cos ks - cos kh; each flows in +x on both halves
    // (-b_n along the left half's direction -x, +b_n along the right's +x).
    const maths::SinCos tkh = f_sincos(kh);
    const double skh = tkh.sin, ckh = tkh.cos;
    auto basis = [k, h, ckh](int n, double s) -> CurrentAt {
        if (n == 0) {
            const maths::SinCos t = f_sincos(k * (h - s));
            return {{t.sin, 0}, {-k * t.cos, 0}};
        }
        const maths::SinCos t = f_sincos(k * s);
        return {{t.cos - ckh, 0}, {-k * t.sin, 0}};
    };
    auto left_basis = [&basis](int n) {
        return [&basis, n](double s) {
            const CurrentAt c = basis(n, s);
            return CurrentAt{-c.I, -c.dI};
        };
    };
    WireSamples Ls[2], Rs[2], Li[2], Ri[2];
    for (int n = 0; n < 2; ++n) {
        Ls[n] = sample_wire(feed, west, h, left_basis(n));
        Rs[n] = sample_wire(feed, east, h, [&basis, n](double s) { return basis(n, s); });
        Li[n] = image_of(Ls[n]);
        Ri[n] = image_of(Rs[n]);
    }
    // The three lines the left half meets: the right half, its own image and
    // the right half's image; each kernel serves every pair of currents.
    const PairKernel gLR = pair_kernel(Ls[0], Rs[0], k);
    const PairKernel gLLi = pair_kernel(Ls[0], Li[0], k);
    const PairKernel gLRi = pair_kernel(Ls[0], Ri[0], k);
    // Z_mn = 2 [Zs(L_m, L_n; a, +1) + Z(L_m, R_n) + Z(L_m, L_n') + Z(L_m, R_n')].
    Cx self[3];
    galerkin_self(h, a, k, self);
    Cx lr[2][2], lri[2][2];
    auto entry = [&](int m, int n, Cx zs) {
        const auto um = static_cast<std::size_t>(m), un = static_cast<std::size_t>(n);
        lr[um][un] = pair_term(gLR, Ls[m], Rs[n], k);
        lri[um][un] = pair_term(gLRi, Ls[m], Ri[n], k);
        const Cx rest = (lr[um][un] + pair_term(gLLi, Ls[m], Li[n], k)) + lri[um][un];
        return mul(zs + rest, 2.0);
    };
    p.Z11 = entry(0, 0, self[0]);
    p.Z12 = entry(0, 1, self[1]);
    p.Z22 = entry(1, 1, self[2]);
    // Z c = v with v = (b1(0), b2(0)) by Cramer's rule; ZD = 1 / (c1 v1 + c2 v2).
    p.v1 = skh;
    p.v2 = 1 - ckh;
    const Cx det = mul(p.Z11, p.Z22) - mul(p.Z12, p.Z12);
    const Cx c1 = div(mul(p.Z22, p.v1) - mul(p.Z12, p.v2), det);
    const Cx c2 = div(mul(p.Z11, p.v2) - mul(p.Z12, p.v1), det);
    p.ZD = inv(mul(c1, p.v1) + mul(c2, p.v2));
    p.Z1 = mul(p.ZD, 0.5);

    // The halves with the current f(s) = sin k(h - s) / sin kh (1 A at the
    // feed point), both flowing in +x: Z_LR = Z(L, R) + Z(L, R').
    auto f_east = [k, h, skh](double s) -> CurrentAt {
        const maths::SinCos t = f_sincos(k * (h - s));
        return {{t.sin / skh, 0}, {(-k * t.cos) / skh, 0}};
    };
    auto f_west = [&f_east](double s) {
        const CurrentAt c = f_east(s);
        return CurrentAt{-c.I, -c.dI};
    };
    p.left = sample_wire(feed, west, h, f_west);
    // f = b1 / sin kh on both halves: the first basis's pair terms, scaled.
    p.Z_LR = mul(lr[0][0] + lri[0][0], 1 / (skh * skh));

    // P_L: the left half alone over the ground, n_d = max(2, ceil(6 h / lambda))
    // Gauss-Legendre points, current sin k(h - x) / sin kh.
    const int nd = far_points(h, lambda);
    p.half_nodes = nd;
    // The tabulated rule where there is one (the same numbers as worked out).
    std::vector<double> tw;
    GaussRule g;
    if (nd <= GAUSS_TABLED) {
        g = gauss_rule(nd);
    } else {
        tw.resize(2 * static_cast<std::size_t>(nd));
        gauss_legendre(nd, tw.data(), tw.data() + nd);
        g = {nd, tw.data(), tw.data() + nd};
    }
    std::vector<FarNode> nodes(static_cast<std::size_t>(nd));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const double x = h * g.t[i];
        nodes[i] = {{-x, 0, H}, west, h * g.w[i], {f_sin(k * (h - x)) / skh, 0}};
    }
    std::vector<double> share(nodes.size());
    p.P_L = node_power(nodes.data(), nodes.size(), k, share.data());
    return p;
}

}  // namespace coaxleak::field
