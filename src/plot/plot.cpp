// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "text/shortest.h"

namespace coaxleak {

std::string case_caption(const CaseData& base, bool freq_swept, bool coax_swept) {
    std::string s = "dipole ";
    append_shortest(s, base.L);
    s += " m, wire ";
    append_shortest(s, base.DIA);
    s += " mm";
    if (!coax_swept) {
        s += ", coax ";
        append_shortest(s, base.H);
        s += " m";
    }
    s += ", braid ";
    append_shortest(s, base.DIA2);
    s += " mm, ground ";
    append_shortest(s, base.RG);
    s += " ohms";
    if (!freq_swept) {
        s += ", ";
        append_shortest(s, base.F);
        s += " MHz";
    }
    return s;
}

bool has_finite_point(const SweepGrid& g) {
    return std::any_of(g.u3.begin(), g.u3.end(), [](double u) { return std::isfinite(u); });
}

}  // namespace coaxleak
