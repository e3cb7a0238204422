// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The braid line along a feedline's real route: an antenna height apart from
// the coax length, the braid running straight down, sloping to a ground point
// or running down and then along the ground, and a common-mode choke anywhere
// along it. Pure arithmetic on CaseData, no allocation.
//
// The braid is a cascade of line sections, each with the constants of the
// braid line of CALCULATE (steps 19 to 24) for its own length:
//   down    one section (H, RO3(H), RADOHMS(2 pi H / lambda)): the braid line
//           of CALCULATE, where the coax length is the height;
//   slope   one section (C, RO3(H), RADOHMS(2 pi C / lambda)), a straight wire
//           from the feed point to a ground point sqrt(C^2 - H^2) away (the
//           mean over its length of 60 ln(2000 z / DIA2), the line falling
//           from H to 0, is RO3(H));
//   ground  (H, RO3(H), RADOHMS(2 pi H / lambda)) straight down, then
//           (C - H, 60 ln(4000 h0 / DIA2), no radiation) along the ground at
//           the run height h0.
// The cascade runs from the foot, ended by RG, upward, each section in the
// steps of CALCULATE with a complex load. A choke at distance d from the feed
// point splits the section holding d into two pieces (attenuation and
// electrical length in proportion) with the choke in series between them; at
// d = 0 it is in series with the braid at its top end.
#include <array>
#include <cstddef>

#include "maths/complex.h"
#include "maths/maths.h"
#include "model/CaseData.h"

namespace coaxleak {

enum class BraidRoute { down, slope, ground };

// The height of a run along the ground when none is given, m.
inline constexpr double DEFAULT_RUN_HEIGHT_M = 0.3;

// Where the braid runs. The antenna height is CaseData::H.
struct BraidPath {
    BraidRoute route = BraidRoute::down;
    double coax_m = 0;  // C, the coax length, feed point to ground; route down ignores it (C = H)
    double run_height_m = DEFAULT_RUN_HEIGHT_M;  // h0, route ground only
};

// A choke R + jX (ohms) at distance at_m (0 .. C) down the braid.
struct BraidChoke {
    double at_m = 0;
    double R = 0;
    double X = 0;
};

// One piece of the braid line: a whole section, or the part of one above or
// below a choke.
struct BraidPiece {
    double start_m = 0;   // distance of its top end from the feed point
    double length_m = 0;  // m
    double RO = 0;        // characteristic impedance RO + jXO, ohms
    double XO = 0;
    double A = 0;              // total attenuation, Np
    double B = 0;              // electrical length, rad
    bool choke_above = false;  // the choke is in series at its top end
};

inline constexpr std::size_t MAX_BRAID_PIECES = 3;

// The figures of the braid line beyond those of CaseData.
struct BraidFigures {
    double I3MAX = 0;    // largest current magnitude along the braid, A per 1 A source current
    double S_I3MAX = 0;  // its distance from the feed point along the braid, m
    double I_SHACK = 0;  // current magnitude at the shack end (the foot), A
    double P_CHOKE = 0;  // power dissipated in the choke, W per 1 A source current
    double ZFEED_R = 0;  // impedance the feed point sees into the braid, a top choke included, ohms
    double ZFEED_X = 0;
    double I3_RE = 0;  // complex braid current at the top end, A
    double I3_IM = 0;
    // The braid line's input impedance at its top end, below a choke there,
    // that the current along the braid starts from (V = Z I3): RCOAX + jXCOAX
    // here; the field junction's own current shape has its own (apply_field).
    double LINE_R = 0, LINE_X = 0;
    std::array<BraidPiece, MAX_BRAID_PIECES> pieces{};  // top to bottom
    std::size_t piece_count = 0;
    bool choke_at_foot = false;  // the choke is in series with RG
    bool has_choke = false;
    double CHOKE_R = 0, CHOKE_X = 0;
};

// How the largest current along a piece is searched for: near the ends alone
// (exact, and the same work for any length), or near every point where the
// forward and reflected waves are in phase as well (work growing with the
// length in wavelengths; a reference for checking the first).
enum class BraidPeakSearch { ends, every };

// \brief Derives every figure of CD from its six inputs, as CALCULATE does,
// with the braid along PATH and CHOKE (null: none) in it, and the braid
// figures into OUT.
//
// CaseData's braid fields then mean: RO3 and XO3 the top section's
// characteristic impedance, B3 the whole braid's electrical length
// (2 pi C / lambda), RR3 the sum of the sections' radiation resistances, R3
// the whole braid's RF resistance, RCOAX + jXCOAX the braid's input impedance
// at its top end below a choke there (a choke further down is part of it).
// P3 is the power into the braid line less the choke's dissipation, over the
// loss divisor of step 49.
//
// With route down and no choke every CaseData figure equals CALCULATE's bit
// for bit; a choke at 0 gives the figures of a choke in series with the braid
// at its top end. The caller keeps H <= C for slope and ground, 0 <= at_m <= C,
// and h0 above the braid's radius (4000 h0 > DIA2); outside that the figures
// have no meaning.
void calculate_route(CaseData& cd, const BraidPath& path, const BraidChoke* choke, BraidFigures& out,
                     BraidPeakSearch search = BraidPeakSearch::ends);

// The largest current magnitude strictly inside one piece and where it lies.
struct PiecePeak {
    double magnitude = -1;  // -1: none inside the piece (the largest is at an end)
    double at_m = 0;        // from the piece's top end
};

// \brief The largest |I| along the piece P strictly between its ends, the
// current and voltage at its top end being I0 and V0 (re, im): the search of
// calculate_route, for a braid current worked out elsewhere.
PiecePeak braid_piece_peak(const BraidPiece& p, double I0_re, double I0_im, double V0_re, double V0_im,
                           BraidPeakSearch search = BraidPeakSearch::ends);

// The braid's length for PATH with antenna height H: C, or H for route down.
double braid_length(const BraidPath& path, double H);

// Current and voltage along one piece from its top end, where they are I0 and
// V0: I(s) = a e^(-gs) + b e^(gs), the forward and the reflected wave, with
// a = (I0 + V0 / Z3) / 2, b = (I0 - V0 / Z3) / 2 and g = (A + jB) / length.
struct BraidWave {
    using Cx = maths::Complex;
    Cx a, b, Z3;
    double alpha, beta;  // per metre
    Cx current(double s) const {
        const double as = alpha * s;
        const maths::SinCos t = maths::sincos(beta * s);
        const Cx down = maths::exp(-as) * Cx(t.cos, -t.sin);
        const Cx up = maths::exp(as) * Cx(t.cos, t.sin);
        return a * down + b * up;
    }
    Cx voltage(double s) const {
        const double as = alpha * s;
        const maths::SinCos t = maths::sincos(beta * s);
        const Cx down = maths::exp(-as) * Cx(t.cos, -t.sin);
        const Cx up = maths::exp(as) * Cx(t.cos, t.sin);
        return Z3 * (a * down - b * up);
    }
};

inline BraidWave braid_wave(const BraidPiece& p, maths::Complex I0, maths::Complex V0) {
    BraidWave w;
    w.Z3 = maths::Complex(p.RO, p.XO);
    w.a = (I0 + V0 / w.Z3) / 2.0;
    w.b = (I0 - V0 / w.Z3) / 2.0;
    w.alpha = p.A / p.length_m;
    w.beta = p.B / p.length_m;
    return w;
}

}  // namespace coaxleak
