// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/field_junction.h"

#include <limits>
#include <numbers>

#include "model/field_maths.h"
#include "model/field_reaction.h"

#if defined(__FAST_MATH__)
#error "the antenna model must not be compiled with -ffast-math"
#endif

namespace coaxleak {

namespace {

using field::CurrentAt;
using field::Cx;
using field::FarNode;
using field::Vec3;
using field::WireSamples;

constexpr double TWO_PI = 2 * std::numbers::pi;
// Pieces and far-field intervals shorter than this (m) are not kept: a
// choke this close to a section boundary sits on the boundary.
constexpr double TINY_M = 1e-9;

// ---------------------------------------------------------------------------
// The braid's route as straight wires from the feed point (0, 0, H) to the
// ground, in the plane x = 0, running away from the mast in +y.

struct BraidWire {
    Vec3 r0;     // start
    Vec3 u;      // unit direction, away from the feed point
    double len;  // m
    double S;    // arc length of its start from the feed point, m
    bool flat;   // horizontal (|u_z| < 1e-12)
};

struct RouteWires {
    std::array<BraidWire, 3> w{};
    std::size_t n = 0;
    double C = 0;   // the braid's whole length
    double h0 = 0;  // height of a run along the ground
    void add(Vec3 r0, Vec3 u, double len) {
        if (!(len > 0)) return;  // a wire of no length (h0 = H) is dropped
        const double S = n == 0 ? 0 : w[n - 1].S + w[n - 1].len;
        w[n++] = {r0, u, len, S, field::f_abs(u.z) < 1e-12};
    }
};

// down: straight to the foot of the mast; ground: down to the run height h0,
// along the ground for C - H, down to the ground; slope: straight to a ground
// point sqrt(C^2 - H^2) away. With C = H every route is the first.
RouteWires route_wires(double H, const BraidPath& path) {
    RouteWires r;
    r.C = braid_length(path, H);
    r.h0 = path.run_height_m;
    const double C = r.C;
    if (path.route == BraidRoute::ground && C - H > 0) {
        const double h0 = path.run_height_m, run = C - H;
        r.add({0, 0, H}, {0, 0, -1}, H - h0);
        r.add({0, 0, h0}, {0, 1, 0}, run);
        r.add({0, run, h0}, {0, 0, -1}, h0);
    } else if (path.route == BraidRoute::slope && C - H > 0) {
        const double D = field::f_sqrt(C * C - H * H);
        r.add({0, 0, H}, {0, D / C, -H / C}, C);
    } else {
        r.add({0, 0, H}, {0, 0, -1}, H);
    }
    return r;
}

// ---------------------------------------------------------------------------
// The braid line: sections of the route, split at a choke into pieces.

struct Layout {
    std::array<BraidPiece, MAX_BRAID_PIECES> p{};  // start, length, RO, choke_above
    std::size_t n = 0;
    bool top = false, inner = false, foot = false;  // where the choke is
    Cx Zch;
};

// The sections from the top, (length, characteristic resistance): the
// vertical or sloping part with R0v = 60 (ln(4000 H / DIA2) - 1), the mean
// over the height of a wire's 60 ln(2z / a3) by its radius a3, and on route
// ground the run with 60 ln(4000 h0 / DIA2). A choke at 0 is at the top, one
// past the last piece at the foot, one inside a section splits it in two.
Layout braid_layout(double H, double DIA2, const BraidPath& path, const BraidChoke* choke) {
    const double C = braid_length(path, H);
    struct Sec {
        double l, R0;
    } sec[2]{};
    std::size_t ns = 0;
    const double R0v = (field::f_log((H * 4000) / DIA2) - 1) * 60;
    if (path.route == BraidRoute::ground) {
        sec[ns++] = {H, R0v};
        if (C - H > 0) sec[ns++] = {C - H, field::f_log((path.run_height_m * 4000) / DIA2) * 60};
    } else {
        sec[ns++] = {path.route == BraidRoute::slope ? C : H, R0v};
    }
    Layout lay;
    bool placed = true;
    double d = 0;
    if (choke != nullptr) {
        lay.Zch = {choke->R, choke->X};
        d = choke->at_m;
        if (d < TINY_M) {
            lay.top = true;
        } else {
            placed = false;
        }
    }
    double pos = 0;
    for (std::size_t i = 0; i < ns; ++i) {
        const double end = pos + sec[i].l;
        BraidPiece whole;
        whole.start_m = pos;
        whole.length_m = sec[i].l;
        whole.RO = sec[i].R0;
        if (!placed && d - pos < TINY_M) {
            // On the section's top end: between it and the one above.
            whole.choke_above = true;
            placed = lay.inner = true;
            lay.p[lay.n++] = whole;
        } else if (!placed && end - d >= TINY_M) {
            // Inside: the piece above the choke and the piece below it.
            BraidPiece upper = whole, lower = whole;
            upper.length_m = d - pos;
            lower.start_m = d;
            lower.length_m = end - d;
            lower.choke_above = true;
            placed = lay.inner = true;
            lay.p[lay.n++] = upper;
            lay.p[lay.n++] = lower;
        } else {
            lay.p[lay.n++] = whole;
        }
        pos = end;
    }
    if (!placed) lay.foot = true;  // at the foot: in series with RG
    if (lay.top) lay.p[0].choke_above = true;
    return lay;
}

// The line constants of each piece with the radiation resistances RR:
//   R3 = ((l sqrt F) / 12) / DIA2                       wire loss
//   A3 = ((R3 + 2 RR) / 2) / R0                         attenuation, Np
//   XO3 = ((((R3 + 2 RR) (-300)) / l) / 2) / OMEGA      reactive part of Z3
//   B3 = (l 2 pi) / lambda                              electrical length, rad
void piece_constants(Layout& lay, const double* RR, double F, double DIA2) {
    const double lambda = 300 / F, omega = F * TWO_PI, sqrtF = field::f_sqrt(F);
    for (std::size_t j = 0; j < lay.n; ++j) {
        BraidPiece& p = lay.p[j];
        const double l = p.length_m;
        const double R3 = ((l * sqrtF) / 12) / DIA2;
        p.A = ((R3 + 2 * RR[j]) / 2) / p.RO;
        p.XO = ((((R3 + 2 * RR[j]) * (-300)) / l) / 2) / omega;
        p.B = (l * TWO_PI) / lambda;
    }
}

// The input impedance of the line from its foot, ended by RG (and a choke at
// the foot), piece by piece upward, a choke between two pieces in series:
//   Gamma = (Z_L - Z3) / (Z_L + Z3),  Z_L <- Z3 (e^(2g) + Gamma) / (e^(2g) - Gamma),
// g = A3 + jB3 and Z3 = R0 + jXO3 of the piece. Below a top choke.
Cx line_input(const Layout& lay, double RG) {
    Cx ZL{RG, 0};
    if (lay.foot) ZL = ZL + lay.Zch;
    for (std::size_t j = lay.n; j-- > 0;) {
        const BraidPiece& p = lay.p[j];
        if (j + 1 < lay.n && lay.p[j + 1].choke_above) ZL = ZL + lay.Zch;
        const Cx Z3{p.RO, p.XO};
        const Cx gamma = field::div(ZL - Z3, ZL + Z3);
        const Cx e2 = field::cexp(2 * p.A, 2 * p.B);
        ZL = field::mul(Z3, field::div(e2 + gamma, e2 - gamma));
    }
    return ZL;
}

// The current along the line: on each piece, with t = (s - start) / l,
//   I(t) = a e^(gt) + b e^(-gt),  dI/ds = (g / l) (a e^(gt) - b e^(-gt)),
// a = (I0 - V0 / Z3) / 2 and b = (I0 + V0 / Z3) / 2 from the current and the
// voltage at its top end; a choke below a piece takes Zch I off the voltage.
struct PieceWave {
    double start = 0, l = 0;
    double A = 0, B = 0;  // g = A + jB
    Cx a, b;
    Cx I0, V0;  // at the top end
};

struct Shape {
    std::array<PieceWave, MAX_BRAID_PIECES> w{};
    std::size_t n = 0;
    Cx I_f;   // at the foot
    Cx I_ch;  // at an inner choke (or the foot's, for a choke there)
};

// e^(gt) and e^(-gt).
struct Exps {
    Cx up, down;
};
inline Exps exps(double A, double B, double t) {
    const double g = field::f_exp(A * t);
    const maths::SinCos bt = field::f_sincos(B * t);
    const double c = bt.cos, s = bt.sin;
    return {{g * c, g * s}, {c / g, -s / g}};
}

// The current of wave W from its e^(+-gt) at the point.
inline CurrentAt wave_from(const PieceWave& w, const Exps& e) {
    const Cx ae = field::mul(w.a, e.up), be = field::mul(w.b, e.down);
    const Cx gl{w.A / w.l, w.B / w.l};
    return {ae + be, field::mul(gl, ae - be)};
}

inline CurrentAt wave_at(const PieceWave& w, double s) { return wave_from(w, exps(w.A, w.B, (s - w.start) / w.l)); }

Shape propagate(const Layout& lay, Cx I, Cx V) {
    Shape sh;
    sh.n = lay.n;
    for (std::size_t j = 0; j < lay.n; ++j) {
        const BraidPiece& p = lay.p[j];
        if (j > 0 && p.choke_above) {
            sh.I_ch = I;
            V = V - field::mul(lay.Zch, I);
        }
        const Cx Z3{p.RO, p.XO};
        const Cx VZ = field::div(V, Z3);
        PieceWave& w = sh.w[j];
        w.start = p.start_m;
        w.l = p.length_m;
        w.A = p.A;
        w.B = p.B;
        w.I0 = I;
        w.V0 = V;
        w.a = field::mul(I - VZ, 0.5);
        w.b = field::mul(I + VZ, 0.5);
        const Exps e = exps(p.A, p.B, 1);
        const Cx ae = field::mul(w.a, e.up), be = field::mul(w.b, e.down);
        I = ae + be;
        V = field::mul(Z3, be - ae);
    }
    sh.I_f = I;
    if (lay.foot) sh.I_ch = I;
    return sh;
}

// The current at arc length s: at a boundary between two pieces the upper
// one's formula.
inline std::size_t piece_at(const Shape& sh, double s) {
    std::size_t j = 0;
    while (j + 1 < sh.n && s > sh.w[j].start + sh.w[j].l) ++j;
    return j;
}
inline CurrentAt shape_at(const Shape& sh, double s) { return wave_at(sh.w[piece_at(sh, s)], s); }

// The current along one braid wire for the self term, from the arc length
// S of its start. Where the wire lies on one piece, the current at the
// rule's inner points comes from tables: with t_i the outer point's place on
// the piece and |D| = |e - s_i| x_m^2 / l its inner point's distance from it,
// e^(+-g t') = e^(+-g t_i) e^(+-g D) (D negative towards s = 0), the
// distances |e - s_i| being the outer points' own places s_(n-1-i) or s_i.
struct WireCurrent {
    const Shape* sh = nullptr;
    double S = 0;
    const PieceWave* on = nullptr;  // the one piece holding the wire, or null
    std::array<Exps, field::SELF_OUTER> outer{};
    std::array<Exps, field::SELF_OUTER * field::SELF_INNER> in{};
    std::array<CurrentAt, field::SELF_OUTER> at_outer{};  // the current at the outer points

    WireCurrent(const Shape& shape, const BraidWire& w) : sh(&shape), S(w.S) {
        for (std::size_t j = 0; j < shape.n; ++j) {
            const PieceWave& pw = shape.w[j];
            if (pw.start <= w.S && w.S + w.len <= pw.start + pw.l) on = &pw;
        }
        const field::GaussRule go = field::gauss_rule(field::SELF_OUTER);
        const field::GaussRule gi = field::gauss_rule(field::SELF_INNER);
        for (int i = 0; i < go.n; ++i) {
            const auto ui = static_cast<std::size_t>(i);
            const double s = w.len * go.t[i];
            // shape_at(S + s): from the table where it takes the same piece.
            const PieceWave& pw = shape.w[piece_at(shape, S + s)];
            if (on == nullptr) {
                at_outer[ui] = wave_at(pw, S + s);
                continue;
            }
            outer[ui] = exps(on->A, on->B, ((w.S + s) - on->start) / on->l);
            at_outer[ui] = &pw == on ? wave_from(pw, outer[ui]) : wave_at(pw, S + s);
            for (int m = 0; m < gi.n; ++m) {
                const double x = gi.t[m];
                in[static_cast<std::size_t>(i * gi.n + m)] = exps(on->A, on->B, (s * (x * x)) / on->l);
            }
        }
    }
    CurrentAt operator()(double s) const { return shape_at(*sh, S + s); }
    CurrentAt outer_at(int i, double /*s*/) const { return at_outer[static_cast<std::size_t>(i)]; }
    CurrentAt inner(int i, int side, int m, double sp) const {
        if (on == nullptr) return shape_at(*sh, S + sp);
        const int row = side == 0 ? i : field::SELF_OUTER - 1 - i;
        const Exps& eo = outer[static_cast<std::size_t>(i)];
        const Exps& ei = in[static_cast<std::size_t>(row * field::SELF_INNER + m)];
        const Cx up = side == 0 ? field::mul(eo.up, ei.down) : field::mul(eo.up, ei.up);
        const Cx down = side == 0 ? field::mul(eo.down, ei.up) : field::mul(eo.down, ei.down);
        return wave_from(*on, {up, down});
    }
};

// ---------------------------------------------------------------------------
// The far field of the braid current.

// Places the far-field points along the braid: breakpoints at 0, C, the
// route's corners and the pieces' ends; on each interval longer than TINY_M,
// far_points Gauss-Legendre points with the interval's wire, direction and
// the current of the piece holding its middle. Returns the node count.
std::size_t braid_nodes(const RouteWires& rw, const Shape& sh, double lambda, FieldCache& ws) {
    double br[2 + 3 + MAX_BRAID_PIECES];
    std::size_t nb = 0;
    br[nb++] = 0;
    br[nb++] = rw.C;
    for (std::size_t i = 1; i < rw.n; ++i) br[nb++] = rw.w[i].S;
    for (std::size_t j = 0; j < sh.n; ++j) br[nb++] = sh.w[j].start + sh.w[j].l;
    for (std::size_t i = 1; i < nb; ++i)  // insertion sort, ascending
        for (std::size_t j = i; j > 0 && br[j] < br[j - 1]; --j) {
            const double t = br[j];
            br[j] = br[j - 1];
            br[j - 1] = t;
        }
    ws.nodes.clear();
    ws.node_piece.clear();
    for (std::size_t i = 0; i + 1 < nb; ++i) {
        const double s0 = br[i], s1 = br[i + 1];
        if (!(s1 - s0 > TINY_M)) continue;
        const double mid = (s0 + s1) / 2;
        std::size_t wi = 0, pj = 0;
        while (wi + 1 < rw.n && rw.w[wi + 1].S <= mid) ++wi;
        while (pj + 1 < sh.n && sh.w[pj + 1].start <= mid) ++pj;
        const BraidWire& w = rw.w[wi];
        const int n = field::far_points(s1 - s0, lambda);
        field::GaussRule g;
        if (n <= field::GAUSS_TABLED) {
            g = field::gauss_rule(n);
        } else {
            // A longer rule, worked out once per cache: nodes, then weights.
            ws.long_rules.resize(field::FAR_POINTS_MAX - field::GAUSS_TABLED);
            std::vector<double>& r = ws.long_rules[static_cast<std::size_t>(n - field::GAUSS_TABLED - 1)];
            if (r.empty()) {
                r.resize(2 * static_cast<std::size_t>(n));
                field::gauss_legendre(n, r.data(), r.data() + n);
            }
            g = {n, r.data(), r.data() + n};
        }
        for (int m = 0; m < n; ++m) {
            const double s = s0 + (s1 - s0) * g.t[m];
            const double along = s - w.S;
            FarNode fn;
            fn.r = {w.r0.x + along * w.u.x, w.r0.y + along * w.u.y, w.r0.z + along * w.u.z};
            fn.u = w.u;
            fn.w = (s1 - s0) * g.w[m];
            fn.I = wave_at(sh.w[pj], s).I;
            ws.nodes.push_back(fn);
            ws.node_piece.push_back(pj);
        }
    }
    ws.share.resize(ws.nodes.size());
    return ws.nodes.size();
}

// ---------------------------------------------------------------------------
// The dipole's parts, kept in the cache for its key.

const field::DipoleParts& dipole_of(const CaseData& cd, FieldCache& cache) {
    const field::DipoleParts& d = cache.dipole;
    if (!(cache.valid && d.L == cd.L && d.DIA == cd.DIA && d.H == cd.H && d.F == cd.F)) {
        cache.dipole = field::dipole_parts(cd.L, cd.DIA, cd.H, cd.F);
        cache.valid = true;
    }
    return cache.dipole;
}

// |a|^2 P with the right half's current: the three radiated powers' share of the braid, %.
double braid_share(double P_B, double P_L, Cx I3c) {
    const double P_R = field::norm(Cx{1, 0} - I3c) * P_L;
    return (100 * P_B) / ((P_L + P_R) + P_B);
}

// The kernels of the braid's reaction sums (model/field_reaction.h), each
// depending on the places of the points it joins alone: for wire p with
// itself on its radius A3; with its image (a self term at 2 h0 for a
// horizontal wire, a pair kernel for another); with wire q > p and q's image;
// and the dipole's left half with wire q and q's image.
struct RouteKernels {
    std::array<const field::SelfKernel*, 3> radius{}, image_self{};
    std::array<const field::PairKernel*, 3> image{}, lb{}, lbi{};
    std::array<std::array<const field::PairKernel*, 3>, 3> bb{}, bbi{};
};

// Room for the route key: k, the dipole's (L, DIA, H, F), h0, the wire count
// and each wire's start, direction and length.
constexpr std::size_t ROUTE_KEY = 7 + 3 * 7;

// True when KEY (N values) is the one kept in KEPT, which then becomes it.
bool same_key(const double* key, std::size_t n, std::vector<double>& kept) {
    bool same = kept.size() == n;
    for (std::size_t i = 0; same && i < n; ++i) same = kept[i] == key[i];
    if (!same) kept.assign(key, key + n);
    return same;
}

RouteKernels route_kernels(const RouteWires& rw, const field::DipoleParts& dp, const std::array<WireSamples, 3>& bw,
                           const std::array<WireSamples, 3>& bi, double k, double a3, FieldCache& ws) {
    // Slots: per wire p its image's and the left half's two at 3p; per
    // unordered pair (p, q) two at 9 + 2 (p + q - 1).
    constexpr std::size_t IMAGE = 0, LB = 1, LBI = 2, BB = 9, BBI = 10;
    auto pair_slot = [](std::size_t p, std::size_t q) { return 2 * (p + q - 1); };
    double key[ROUTE_KEY + 1];  // and the radius
    std::size_t n = 0;
    for (const double v : {k, dp.L, dp.DIA, dp.H, dp.F, rw.h0, static_cast<double>(rw.n)}) key[n++] = v;
    for (std::size_t i = 0; i < rw.n; ++i) {
        const BraidWire& w = rw.w[i];
        for (const double v : {w.r0.x, w.r0.y, w.r0.z, w.u.x, w.u.y, w.u.z, w.len}) key[n++] = v;
    }
    if (!same_key(key, n, ws.route_key)) {
        ws.pair_kernels.resize(rw.n > 1 ? BBI + pair_slot(rw.n - 2, rw.n - 1) + 1 : 3 * rw.n);
        ws.image_kernels.resize(3);
        for (std::size_t p = 0; p < rw.n; ++p) {
            const BraidWire& w = rw.w[p];
            if (w.flat) {
                field::self_kernel(w.len, 2 * rw.h0, k, ws.image_kernels[p]);
            } else {
                field::pair_kernel(bw[p], bi[p], k, ws.pair_kernels[3 * p + IMAGE]);
            }
            for (std::size_t q = p + 1; q < rw.n; ++q) {
                field::direct_kernel(bw[p], bw[q], k, ws.pair_kernels[BB + pair_slot(p, q)]);
                field::direct_kernel(bw[p], bi[q], k, ws.pair_kernels[BBI + pair_slot(p, q)]);
            }
            field::direct_kernel(dp.left, bw[p], k, ws.pair_kernels[3 * p + LB]);
            field::direct_kernel(dp.left, bi[p], k, ws.pair_kernels[3 * p + LBI]);
        }
        ws.radius_key.clear();  // worked out again below
    }
    // The wires' own self terms, on the braid's radius: also kept by it.
    key[n++] = a3;
    if (!same_key(key, n, ws.radius_key)) {
        ws.radius_kernels.resize(3);
        for (std::size_t p = 0; p < rw.n; ++p) field::self_kernel(rw.w[p].len, a3, k, ws.radius_kernels[p]);
    }
    RouteKernels rk;
    for (std::size_t p = 0; p < rw.n; ++p) {
        rk.radius[p] = &ws.radius_kernels[p];
        rk.image_self[p] = &ws.image_kernels[p];
        rk.image[p] = &ws.pair_kernels[3 * p + IMAGE];
        rk.lb[p] = &ws.pair_kernels[3 * p + LB];
        rk.lbi[p] = &ws.pair_kernels[3 * p + LBI];
        for (std::size_t q = p + 1; q < rw.n; ++q) {
            rk.bb[p][q] = &ws.pair_kernels[BB + pair_slot(p, q)];
            rk.bbi[p][q] = &ws.pair_kernels[BBI + pair_slot(p, q)];
        }
    }
    return rk;
}

// The far-field kernels for the NN points in WS.nodes: those kept, where
// the points' places and directions and k are those they were worked out for.
const double* far_kernels_of(FieldCache& ws, std::size_t nn, double k) {
    bool same = ws.kernels_valid && ws.kernel_k == k && ws.kernel_nodes.size() == nn;
    for (std::size_t i = 0; same && i < nn; ++i) {
        const FarNode &a = ws.nodes[i], &b = ws.kernel_nodes[i];
        same = a.r.x == b.r.x && a.r.y == b.r.y && a.r.z == b.r.z && a.u.x == b.u.x && a.u.y == b.u.y && a.u.z == b.u.z;
    }
    if (!same) {
        ws.kernels.resize(nn * (nn + 1) / 2);
        field::far_kernels(ws.nodes.data(), nn, k, ws.kernels.data());
        ws.kernel_nodes.assign(ws.nodes.begin(), ws.nodes.begin() + static_cast<std::ptrdiff_t>(nn));
        ws.kernel_k = k;
        ws.kernels_valid = true;
    }
    return ws.kernels.data();
}

void field_case(const CaseData& cd, const BraidPath& path, const BraidChoke* choke, FieldFigures& out, FieldCache& ws) {
    out = FieldFigures{};
    const double H = cd.H, F = cd.F, DIA2 = cd.DIA2, RG = cd.RG;
    const double lambda = 300 / F, k = TWO_PI / lambda;
    const double a3 = DIA2 / 2000;

    // The dipole alone over its image: ZD, Z1 = ZD / 2, Z_LR, P_L.
    const field::DipoleParts& dp = dipole_of(cd, ws);
    out.ZD = dp.ZD;
    out.Z1 = dp.Z1;
    out.Z_LR = dp.Z_LR;
    out.P_L = dp.P_L;
    out.half_nodes = dp.half_nodes;

    // The braid's wires and pieces.
    const RouteWires rw = route_wires(H, path);
    Layout lay = braid_layout(H, DIA2, path, choke);
    out.top_choke = lay.top;
    out.inner_choke = lay.inner;
    out.foot_choke = lay.foot;

    // The current shape in three passes: the radiation resistances start at
    // zero and are taken twice from the power the previous pass's current
    // radiates, piece by piece; the third pass's shape is the final one.
    std::array<double, MAX_BRAID_PIECES> RR{};
    Shape sh;
    Cx Zline;
    double P_B1 = 0;
    for (int pass = 0; pass < 3; ++pass) {
        piece_constants(lay, RR.data(), F, DIA2);
        Zline = line_input(lay, RG);
        sh = propagate(lay, {1, 0}, Zline);
        const std::size_t nn = braid_nodes(rw, sh, lambda, ws);
        // The nodes' places are the same in every pass: their kernels once
        // (or kept from the call before).
        const double* ks = pass == 0 ? far_kernels_of(ws, nn, k) : ws.kernels.data();
        P_B1 = field::node_power(ks, ws.nodes.data(), nn, k, ws.share.data());
        if (pass == 2) break;
        // Per piece: its radiated share P_j and M_j = sum w |I|^2; the
        // negative shares (a run's image cancelling it) clipped to zero and
        // the rest scaled to keep the total; RR_j = l_j P_j / M_j, the series
        // resistance 2 RR_j / l_j per metre that dissipates P_j.
        std::array<double, MAX_BRAID_PIECES> P{}, M{};
        for (std::size_t i = 0; i < nn; ++i) {
            const std::size_t j = ws.node_piece[i];
            P[j] += ws.share[i];
            M[j] += ws.nodes[i].w * field::norm(ws.nodes[i].I);
        }
        double sum = 0, pos = 0;
        for (std::size_t j = 0; j < lay.n; ++j) {
            sum += P[j];
            pos += P[j] > 0 ? P[j] : 0;
        }
        const double scale = pos > 0 ? sum / pos : 0;
        for (std::size_t j = 0; j < lay.n; ++j) {
            RR[j] = M[j] > 0 ? ((lay.p[j].length_m * (P[j] > 0 ? P[j] : 0)) * scale) / M[j] : 0;
        }
    }
    out.P_B1 = P_B1;
    out.Zline = Zline;
    out.I_f = sh.I_f;
    out.I_ch = sh.I_ch;
    out.braid_nodes = ws.nodes.size();
    out.piece_count = lay.n;
    for (std::size_t j = 0; j < lay.n; ++j) {
        out.pieces[j] = lay.p[j];
        out.RR[j] = RR[j];
    }

    // The braid wires sampled for the pair terms, with their images.
    std::array<WireSamples, 3> bw, bi;
    for (std::size_t i = 0; i < rw.n; ++i) {
        const BraidWire& w = rw.w[i];
        bw[i] = field::sample_wire(w.r0, w.u, w.len, [&sh, &w](double s) { return shape_at(sh, w.S + s); });
        bi[i] = field::image_of(bw[i]);
    }

    // The kernels of the sums below, kept while the wires' places are.
    const RouteKernels rk = route_kernels(rw, dp, bw, bi, k, a3, ws);

    // Z_bb: the braid's reaction on itself, its image included. Each wire
    // with itself by the self term on its radius; a horizontal wire with its
    // own image by the self term at distance 2 h0 (sigma = -1); every other
    // pair, wire with wire or wire with image, by the pair term, which is
    // symmetric, so each unordered pair once, doubled.
    Cx Z_bb;
    for (std::size_t p = 0; p < rw.n; ++p) {
        const BraidWire& w = rw.w[p];
        const WireCurrent cur(sh, w);
        if (w.flat) {
            // Both self terms of the wire's one current at once.
            std::array<Cx, 2> Zs;
            field::self_terms<2>({rk.radius[p], rk.image_self[p]}, {1.0, -1.0}, w.len, cur, cur, k, Zs);
            Z_bb = Z_bb + Zs[0];
            Z_bb = Z_bb + Zs[1];
        } else {
            Z_bb = Z_bb + field::self_term(*rk.radius[p], w.len, cur, cur, 1.0, k);
            Z_bb = Z_bb + field::pair_term(*rk.image[p], bw[p], bi[p], k);
        }
        for (std::size_t q = p + 1; q < rw.n; ++q) {
            Z_bb = Z_bb + field::mul(field::pair_term(*rk.bb[p][q], bw[p], bw[q], k) +
                                         field::pair_term(*rk.bbi[p][q], bw[p], bi[q], k),
                                     2.0);
        }
    }
    // Z_bL: the left half (current -f, flowing in +x) on the braid and its image.
    Cx Z_bL;
    for (std::size_t q = 0; q < rw.n; ++q) {
        Z_bL =
            Z_bL + (field::pair_term(*rk.lb[q], dp.left, bw[q], k) + field::pair_term(*rk.lbi[q], dp.left, bi[q], k));
    }
    // Z_ld: the loads on the braid current, as reactions (I^2, not |I|^2):
    // the ground resistance (and a choke at the foot), a choke inside, and
    // the braid's wire loss r_w = (sqrt F / 12) / DIA2 per metre, each wire's
    // integral of I^2 by 8-point Gauss-Legendre.
    Cx Z_ld = field::mul(field::mul(sh.I_f, sh.I_f), RG);
    if (lay.foot) Z_ld = Z_ld + field::mul(lay.Zch, field::mul(sh.I_f, sh.I_f));
    if (lay.inner) Z_ld = Z_ld + field::mul(lay.Zch, field::mul(sh.I_ch, sh.I_ch));
    {
        const double rw_ohm = (field::f_sqrt(F) / 12) / DIA2;
        const field::GaussRule g8 = field::gauss_rule(8);
        Cx loss;
        for (std::size_t i = 0; i < rw.n; ++i) {
            const BraidWire& w = rw.w[i];
            for (int m = 0; m < g8.n; ++m) {
                const Cx I = shape_at(sh, w.S + w.len * g8.t[m]).I;
                loss = loss + field::mul(field::mul(I, I), w.len * g8.w[m]);
            }
        }
        Z_ld = Z_ld + field::mul(loss, rw_ohm);
    }
    out.Z_bb = Z_bb;
    out.Z_bL = Z_bL;
    out.Z_ld = Z_ld;

    // Zc = ZT - ZD / 4: the even mode's reaction less a quarter of the
    // dipole's; the halves' self reactions cancel between the two.
    out.Zc = ((Z_bb + Z_ld) + field::mul(Z_bL, 2.0)) - dp.Z_LR;
    out.Zc_top = lay.top ? out.Zc + lay.Zch : out.Zc;

    // The split: I3 = Z1 / (Z1 + Zc'), Zin = Z1 + Z1 Zc' / (Z1 + Zc').
    const Cx Z1 = dp.Z1, S = Z1 + out.Zc_top;
    out.I3c = field::div(Z1, S);
    out.Z4 = field::div(field::mul(Z1, out.Zc_top), S);
    out.Zin = Z1 + out.Z4;
    out.I2 = field::mag(Cx{1, 0} - out.I3c);
    out.I3 = field::mag(out.I3c);
    out.SWR = feed_swr(out.Zin.re, out.Zin.im).SWR;

    // The largest braid current along the final shape (its top current 1):
    // the line model's own search, piece by piece, and the ends.
    double best = 1, best_s = 0;
    for (std::size_t j = 0; j < sh.n; ++j) {
        const PieceWave& w = sh.w[j];
        const PiecePeak pk = braid_piece_peak(lay.p[j], w.I0.re, w.I0.im, w.V0.re, w.V0.im);
        if (pk.magnitude > best) {
            best = pk.magnitude;
            best_s = w.start + pk.at_m;
        }
        const Cx foot = j + 1 < sh.n ? sh.w[j + 1].I0 : sh.I_f;
        const double fm = field::mag(foot);
        if (fm > best) {
            best = fm;
            best_s = w.start + w.l;
        }
    }
    out.I3MAX = out.I3 * best;
    out.S_I3MAX = best_s;
    out.I_SHACK = out.I3 * field::mag(sh.I_f);
    if (lay.top) {
        out.P_CHOKE = lay.Zch.re * (out.I3 * out.I3);
    } else if (lay.inner || lay.foot) {
        out.P_CHOKE = lay.Zch.re * field::norm(field::mul(out.I3c, sh.I_ch));
    }

    // U3_FIELD: the braid's P_B = |I3c|^2 P_B1 against the halves' P_L (1 A)
    // and P_R = |1 - I3c|^2 P_L.
    out.U3_FIELD = braid_share(field::norm(out.I3c) * P_B1, dp.P_L, out.I3c);
}

}  // namespace

void calculate_field(const CaseData& cd, const BraidPath& path, const BraidChoke* choke, FieldFigures& out,
                     FieldCache* cache) {
    if (cache != nullptr) {
        field_case(cd, path, choke, out, *cache);
        return;
    }
    FieldCache fresh;
    field_case(cd, path, choke, out, fresh);
}

void apply_field(CaseData& cd, BraidFigures& bf, const FieldFigures& ff) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    cd.RIN1 = ff.Z1.re;
    cd.XIN1 = ff.Z1.im;
    cd.RCOAX = ff.Zc.re;
    cd.XCOAX = ff.Zc.im;
    cd.R4 = ff.Z4.re;
    cd.X4 = ff.Z4.im;
    cd.R5 = ff.Zin.re;
    cd.X5 = ff.Zin.im;
    cd.I1 = 1;
    cd.I2 = ff.I2;
    cd.I3 = ff.I3;
    cd.P1 = NaN;
    cd.P2 = NaN;
    cd.P3 = NaN;
    cd.U1 = NaN;
    cd.U2 = NaN;
    cd.U3 = ff.U3_FIELD;
    cd.SWR = ff.SWR;
    bf.I3MAX = ff.I3MAX;
    bf.S_I3MAX = ff.S_I3MAX;
    bf.I_SHACK = ff.I_SHACK;
    bf.P_CHOKE = ff.P_CHOKE;
    bf.ZFEED_R = ff.Zc_top.re;
    bf.ZFEED_X = ff.Zc_top.im;
    bf.I3_RE = ff.I3c.re;
    bf.I3_IM = ff.I3c.im;
    bf.LINE_R = ff.Zline.re;
    bf.LINE_X = ff.Zline.im;
    bf.pieces = ff.pieces;
    bf.piece_count = ff.piece_count;
}

double line_field_share(const CaseData& cd, const BraidPath& path, const BraidFigures& bf, FieldCache* cache) {
    FieldCache fresh;
    FieldCache& ws = cache != nullptr ? *cache : fresh;
    const double lambda = 300 / cd.F, k = TWO_PI / lambda;
    const field::DipoleParts& dp = dipole_of(cd, ws);
    // The line model's pieces as they are, with its choke.
    Layout lay;
    lay.n = bf.piece_count;
    for (std::size_t j = 0; j < lay.n; ++j) lay.p[j] = bf.pieces[j];
    lay.Zch = {bf.CHOKE_R, bf.CHOKE_X};
    lay.top = bf.has_choke && lay.n > 0 && lay.p[0].choke_above;
    lay.foot = bf.has_choke && bf.choke_at_foot;
    lay.inner = bf.has_choke && !lay.top && !lay.foot;
    // Its braid current from the top current I3 and the voltage Z I3 below a
    // top choke, Z the line's input impedance there.
    const Cx I3c{bf.I3_RE, bf.I3_IM};
    const Shape sh = propagate(lay, I3c, field::mul(Cx{bf.LINE_R, bf.LINE_X}, I3c));
    const RouteWires rw = route_wires(cd.H, path);
    const std::size_t nn = braid_nodes(rw, sh, lambda, ws);
    const double P_B = field::node_power(far_kernels_of(ws, nn, k), ws.nodes.data(), nn, k, ws.share.data());
    return braid_share(P_B, dp.P_L, I3c);
}

}  // namespace coaxleak
