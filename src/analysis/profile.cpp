// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/profile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "maths/complex.h"
#include "maths/maths.h"

namespace coaxleak::analysis {

namespace {

// The project's own maths, as the model's: the same figures on every target.
using Cx = maths::Complex;

// Walks the pieces from the top: the current at the top of the braid line is
// the braid current I3, the voltage Z I3 with Z the braid line's input
// impedance below a choke at the top (LINE_R + jLINE_X: RCOAX + jXCOAX for the
// line model's junction, the field junction's own shape's under it); a choke
// further down drops Zch I across it.
template <class Visit>
void walk_pieces(const BraidFigures& bf, Visit&& visit) {
    Cx I(bf.I3_RE, bf.I3_IM);
    Cx V = Cx(bf.LINE_R, bf.LINE_X) * I;
    for (std::size_t i = 0; i < bf.piece_count; ++i) {
        const BraidPiece& p = bf.pieces[i];
        if (i > 0 && p.choke_above) V -= Cx(bf.CHOKE_R, bf.CHOKE_X) * I;
        const BraidWave w = braid_wave(p, I, V);
        if (!visit(p, w, i + 1 == bf.piece_count)) return;
        I = w.current(p.length_m);
        V = w.voltage(p.length_m);
    }
}

}  // namespace

CurrentAt braid_current_at(const CaseData&, const BraidFigures& bf, double s) {
    CurrentAt out;
    walk_pieces(bf, [&](const BraidPiece& p, const BraidWave& w, bool last) {
        if (s > p.start_m + p.length_m && !last) return true;
        const Cx I = w.current(std::clamp(s - p.start_m, 0.0, p.length_m));
        out = {I.re, I.im};
        return false;
    });
    return out;
}

BraidProfile braid_profile(const CaseData& inputs, const CaseRoute& r, const BraidChoke* choke, std::size_t points) {
    BraidProfile prof;
    prof.rc = route_case(inputs, r, choke);
    prof.route = r;
    prof.has_choke = choke != nullptr;
    if (choke != nullptr) prof.choke = *choke;
    prof.length = braid_length(route_path(r, prof.rc.coax), prof.rc.cd.H);
    points = std::max<std::size_t>(points, 2);
    prof.points.reserve(points);
    const double last = static_cast<double>(points - 1);
    std::size_t k = 0;
    walk_pieces(prof.rc.braid, [&](const BraidPiece& p, const BraidWave& w, bool is_last) {
        const double end = p.start_m + p.length_m;
        for (; k < points; ++k) {
            // The last point is the shack end itself, whatever the rounding.
            const double s = k + 1 == points ? prof.length : (prof.length * static_cast<double>(k)) / last;
            if (s > end && !is_last) break;
            const Cx I = w.current(std::clamp(s - p.start_m, 0.0, p.length_m));
            double ph = maths::atan2(I.im, I.re) * (180 / std::numbers::pi);
            if (ph == -180) ph = 180;
            prof.points.push_back({s, maths::abs(I), ph});
        }
        return k < points;
    });
    return prof;
}

}  // namespace coaxleak::analysis
