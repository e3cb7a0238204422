// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/braid_line.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "maths/complex.h"
#include "maths/maths.h"
#include "model/feed.h"
#include "model/model.h"
#include "model/search.h"

#if defined(__FAST_MATH__)
#error "the antenna model must not be compiled with -ffast-math"
#endif

namespace coaxleak {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
using Cx = maths::Complex;

struct Section {
    double l;   // m
    double RO;  // characteristic resistance, ohms
    double RR;  // radiation resistance, ohms
};

struct Imp {
    double R;
    double X;
};

// Input impedance of a piece ended by ZL: steps 25 to 34 of CALCULATE with a
// complex load. With ZL.X = +0 each operation is the one of those steps.
Imp piece_input(const BraidPiece& p, Imp ZL) {
    const double RO = p.RO, XO = p.XO, RL = ZL.R, XL = ZL.X;
    const double grow = maths::exp(p.A * 2);
    const maths::SinCos turn = maths::sincos(p.B * 2);
    const double A = grow * turn.cos;
    const double B = grow * turn.sin;
    double Y = (RL + RO) * (RL + RO) + (XL + XO) * (XL + XO);
    const double C = (((RL * RL - RO * RO) + XL * XL) - XO * XO) / Y;  // reflection at the load
    const double D = ((XL * RO - RL * XO) * 2) / Y;
    Y = (A - C) * (A - C) + (B - D) * (B - D);
    const double E = (((A * A - C * C) + B * B) - D * D) / Y;
    const double J = ((A * D - B * C) * 2) / Y;
    return {RO * E - XO * J, XO * E + RO * J};
}

// The largest |I| along a piece, apart from its two ends. On the piece
// |I(s)|^2 = |a|^2 e^(-2 alpha s) + |b|^2 e^(2 alpha s) + 2 |ab| cos(phi - 2 beta s),
// so |I(s)| <= E(s) = |a| e^(-alpha s) + |b| e^(alpha s), with equality exactly
// at the in-phase points s_n = (phi + 2 pi n) / (2 beta), half a wave apart.
// E is convex, so between two in-phase points |I| stays below the larger of
// E there, i.e. of |I| at them; over the whole stretch from the first in-phase
// point to the last, |I| is at most the larger of |I| at those two. The
// largest |I| therefore lies at an end or in the quarter wave around one of
// the in-phase points next to an end (the last one before the piece starts
// and the first one after it end included): those are refined, the rest of the
// piece is never looked at, whatever its length. Every point of the piece is
// within a quarter wave of an in-phase point.
// With EVERY, every in-phase point of the piece is refined as well (O(length
// / wavelength), a reference for checking).
// The refinement: the maximum of |I|^2 by Newton's method on its slope, kept
// within a quarter wave of the in-phase point; golden-section search where the
// curve is not concave there.
void piece_peaks(const BraidWave& w, double length, bool every, double& best, double& best_s) {
    const Cx ab = w.a * maths::conj(w.b);
    const double phi = maths::arg(ab);
    const double two_b = 2 * w.beta * length;  // 2 beta l
    if (!(maths::abs(ab) > 0) || !std::isfinite(phi) || !std::isfinite(two_b) || !(w.beta > 0)) return;
    // In-phase points n_lo .. n_hi lie on the piece (none where n_hi < n_lo).
    const double n_lo = std::ceil(-phi / TWO_PI);
    const double n_hi = std::floor((two_b - phi) / TWO_PI);
    if (!std::isfinite(n_lo) || !std::isfinite(n_hi)) return;
    const double quarter = (std::numbers::pi / 2) / w.beta;  // a quarter wave, m
    const Cx g(w.alpha, w.beta);
    const double re_g2 = (g * g).real();
    auto mag2 = [&](double s) { return maths::norm(w.current(s)); };
    // The slope of |I|^2 at s.
    auto slope = [&](double s) {
        const double as = w.alpha * s;
        const maths::SinCos t = maths::sincos(w.beta * s);
        const Cx down = w.a * (maths::exp(-as) * Cx(t.cos, -t.sin));
        const Cx up = w.b * (maths::exp(as) * Cx(t.cos, t.sin));
        return 2 * (maths::conj(down + up) * (g * (up - down))).real();
    };
    auto refine = [&](double n) {
        // Around an in-phase point before the piece a maximum inside it needs
        // |I| rising at the top end, after it falling at the foot.
        if (n < n_lo && !(slope(0) > 0)) return;
        if (n > n_hi && !(slope(length) < 0)) return;
        const double s0 = (phi + TWO_PI * n) / (2 * w.beta);
        const double lo = std::max(0.0, s0 - quarter);
        const double hi = std::min(length, s0 + quarter);
        if (!(lo < hi)) return;
        double s = std::min(std::max(s0, lo), hi);
        bool newton = true;
        for (int it = 0; it < 12; ++it) {
            // I' = g (-a e^(-gs) + b e^(gs)), I'' = g^2 I: f' = 2 Re(conj(I) I'),
            // f'' = 2 |I'|^2 + 2 Re(g^2) |I|^2.
            const double as = w.alpha * s;
            const maths::SinCos t = maths::sincos(w.beta * s);
            const Cx down = w.a * (maths::exp(-as) * Cx(t.cos, -t.sin));
            const Cx up = w.b * (maths::exp(as) * Cx(t.cos, t.sin));
            const Cx I = down + up;
            const Cx dI = g * (up - down);
            const double f1 = 2 * (maths::conj(I) * dI).real();
            const double f2 = 2 * maths::norm(dI) + 2 * re_g2 * maths::norm(I);
            if (!(f2 < 0)) {
                newton = false;
                break;
            }
            const double next = std::min(std::max(s - f1 / f2, lo), hi);
            const double step = next - s;
            s = next;
            if (std::abs(step) <= 1e-13 * (length + quarter)) break;
        }
        if (!newton) {
            // 80 narrowings (or until the interval has no width left).
            const GoldenProbes gp = golden_section(lo, hi, mag2, true, 0, 0, 80);
            s = gp.f1 < gp.f2 ? gp.x2 : gp.x1;
        }
        // Around an in-phase point off the piece only a maximum inside it
        // counts: one at an end is the end's own current.
        if ((n < n_lo || n > n_hi) && !(s > 0 && s < length)) return;
        const double m = maths::abs(w.current(s));
        if (m > best) {
            best = m;
            best_s = s;
        }
    };
    if (every) {
        for (double n = n_lo - 1; n <= n_hi + 1; n += 1) refine(n);
        return;
    }
    // The in-phase point before the piece, the first two on it; the last two
    // on it and the one after it (each once where the piece is short).
    const double head_end = std::min(n_lo + 1, n_hi + 1);
    for (double n = n_lo - 1; n <= head_end; n += 1) refine(n);
    for (double n = std::max(n_lo + 2, n_hi - 1); n <= n_hi + 1; n += 1) refine(n);
}

}  // namespace

PiecePeak braid_piece_peak(const BraidPiece& p, double I0_re, double I0_im, double V0_re, double V0_im,
                           BraidPeakSearch search) {
    const BraidWave w = braid_wave(p, Cx(I0_re, I0_im), Cx(V0_re, V0_im));
    PiecePeak pk;
    piece_peaks(w, p.length_m, search == BraidPeakSearch::every, pk.magnitude, pk.at_m);
    return pk;
}

double braid_length(const BraidPath& path, double H) { return path.route == BraidRoute::down ? H : path.coax_m; }

void calculate_route(CaseData& cd, const BraidPath& path, const BraidChoke* choke, BraidFigures& out,
                     BraidPeakSearch search) {
    // Steps 1 to 54 with the braid straight down; from step 19 on they are
    // worked out again below for the route.
    CALCULATE(cd);
    out = BraidFigures{};
    const double H = cd.H, F = cd.F, DIA2 = cd.DIA2, RG = cd.RG;
    const double C_LEN = braid_length(path, H);

    // The sections, top to bottom. CALCULATE's RO3 and RR3 serve the sections
    // that start at the feed point with the height's constants.
    Section sec[2]{};
    std::size_t nsec = 0;
    switch (path.route) {
        case BraidRoute::down: sec[nsec++] = {H, cd.RO3, cd.RR3}; break;
        case BraidRoute::slope: {
            const double b = (C_LEN * TWO_PI) / cd.LAMBDA;
            sec[nsec++] = {C_LEN, cd.RO3, b == cd.B3 ? cd.RR3 : RADOHMS(b)};
            break;
        }
        case BraidRoute::ground: {
            sec[nsec++] = {H, cd.RO3, cd.RR3};
            const double run = C_LEN - H;
            if (run > 0) sec[nsec++] = {run, maths::log((path.run_height_m * 4000) / DIA2) * 60, 0};
            break;
        }
    }

    // Pieces: each section whole, or split where the choke sits inside it.
    const double sqrtF = std::sqrt(F);
    const double d = choke != nullptr ? choke->at_m : 0;
    bool placed = choke == nullptr;
    double start = 0;
    std::size_t np = 0;
    for (std::size_t k = 0; k < nsec; ++k) {
        const Section& s = sec[k];
        BraidPiece whole;
        whole.start_m = start;
        whole.length_m = s.l;
        whole.RO = s.RO;
        const double R3k = ((s.l * sqrtF) / 12) / DIA2;                   // 22
        whole.B = (s.l * TWO_PI) / cd.LAMBDA;                             // 20
        whole.A = ((R3k + s.RR * 2) / 2) / s.RO;                          // 23
        whole.XO = ((((R3k + s.RR * 2) * (-300)) / s.l) / 2) / cd.OMEGA;  // 24
        const double end = start + s.l;
        if (!placed && d <= start) {
            whole.choke_above = true;
            placed = true;
            out.pieces[np++] = whole;
        } else if (!placed && d < end) {
            const double f = (d - start) / s.l;
            BraidPiece upper = whole, lower = whole;
            upper.length_m = d - start;
            upper.A = whole.A * f;
            upper.B = whole.B * f;
            lower.start_m = d;
            lower.length_m = end - d;
            lower.A = whole.A * (1 - f);
            lower.B = whole.B * (1 - f);
            lower.choke_above = true;
            placed = true;
            out.pieces[np++] = upper;
            out.pieces[np++] = lower;
        } else {
            out.pieces[np++] = whole;
        }
        start = end;
    }
    out.piece_count = np;
    out.has_choke = choke != nullptr;
    out.choke_at_foot = !placed;
    const double RCH = choke != nullptr ? choke->R : 0;
    const double XCH = choke != nullptr ? choke->X : 0;
    out.CHOKE_R = RCH;
    out.CHOKE_X = XCH;
    const bool top_choke = out.has_choke && out.pieces[0].choke_above;

    // Whole-braid constants.
    cd.RO3 = out.pieces[0].RO;
    cd.XO3 = out.pieces[0].XO;
    cd.B3 = (C_LEN * TWO_PI) / cd.LAMBDA;
    cd.RR3 = nsec == 1 ? sec[0].RR : sec[0].RR + sec[1].RR;
    cd.R3 = ((C_LEN * sqrtF) / 12) / DIA2;

    // The cascade from the foot upward.
    Imp Z{RG, 0.0};
    if (out.choke_at_foot) Z = {RG + RCH, 0.0 + XCH};
    for (std::size_t i = np; i-- > 0;) {
        Z = piece_input(out.pieces[i], Z);
        if (i > 0 && out.pieces[i].choke_above) Z = {Z.R + RCH, Z.X + XCH};
    }
    cd.RCOAX = Z.R;  // 33
    cd.XCOAX = Z.X;  // 34
    out.LINE_R = Z.R;
    out.LINE_X = Z.X;
    // 35 to 54: the feed network, a top choke as the braid's load.
    FeedNetwork net = feed_network(cd);
    if (top_choke) net.load = {RCH, XCH};
    const FeedFigures f = solve_feed(net);
    const double RC = net.braid.R + net.load.R;
    const double XC = net.braid.X + net.load.X;
    out.ZFEED_R = RC;
    out.ZFEED_X = XC;
    cd.R4 = f.R4;
    cd.X4 = f.X4;
    cd.R5 = f.R5;
    cd.X5 = f.X5;
    cd.I1 = f.I1;
    cd.I2 = f.I2;
    cd.I3 = f.I3;
    cd.SWR = f.SWR;

    // The current along the braid, from I3 = Z1 / (Zfeed + Z1) and the
    // voltage V = Zc I3 at the top of the braid line (below a top choke).
    const Cx Z1(cd.RIN1, cd.XIN1), S(RC + cd.RIN1, XC + cd.XIN1);
    Cx I = Z1 / S;
    Cx V = Cx(cd.RCOAX, cd.XCOAX) * I;
    out.I3_RE = I.real();
    out.I3_IM = I.imag();
    Cx I_choke = top_choke ? I : Cx(0, 0);
    double best = cd.I3, best_s = 0;
    for (std::size_t i = 0; i < np; ++i) {
        const BraidPiece& p = out.pieces[i];
        if (i > 0 && p.choke_above) {
            I_choke = I;
            V -= Cx(RCH, XCH) * I;
        }
        const BraidWave w = braid_wave(p, I, V);
        double pbest = -1, ps = 0;
        piece_peaks(w, p.length_m, search == BraidPeakSearch::every, pbest, ps);
        if (pbest > best) {
            best = pbest;
            best_s = p.start_m + ps;
        }
        I = w.current(p.length_m);
        V = w.voltage(p.length_m);
        const double foot = maths::abs(I);
        if (foot > best) {
            best = foot;
            best_s = p.start_m + p.length_m;
        }
    }
    if (out.choke_at_foot) I_choke = I;
    out.I3MAX = best;
    out.S_I3MAX = best_s;
    out.I_SHACK = maths::abs(I);
    out.P_CHOKE = top_choke ? f.P_LOAD : RCH * maths::norm(I_choke);

    // A choke further down is inside the braid line: the power into the line
    // less the choke's dissipation radiates.
    cd.P1 = f.P1;
    cd.P2 = f.P2;
    if (out.has_choke && !top_choke) {
        cd.P3 = ((cd.RCOAX * (cd.I3 * cd.I3)) - out.P_CHOKE) / net.braid_divisor;  // 49
        cd.U1 = (cd.P1 * 100) / ((cd.P1 + cd.P2) + cd.P3);                         // 50
        cd.U2 = (cd.P2 * 100) / ((cd.P1 + cd.P2) + cd.P3);                         // 51
        cd.U3 = (cd.P3 * 100) / ((cd.P1 + cd.P2) + cd.P3);                         // 52
    } else {
        cd.P3 = f.P3;
        cd.U1 = f.U1;
        cd.U2 = f.U2;
        cd.U3 = f.U3;
    }
}

}  // namespace coaxleak
