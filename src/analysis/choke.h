// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A common-mode choke in series with the braid: at its top end, the model's
// feed network with the choke as the braid's load; anywhere down it, the
// case along its route with the choke on the braid; and a run of them over
// frequencies and places, row by row.
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "analysis/choke_table.h"
#include "analysis/range.h"
#include "analysis/route.h"
#include "model/CaseData.h"
#include "model/feed.h"

namespace coaxleak::analysis {

// The figures that the choke changes, its dissipated power P_LOAD included.
using ChokeFigures = FeedFigures;

// CD must have been through CALCULATE. With RCH = XCH = 0 every figure equals
// the one CALCULATE stored, bit for bit.
ChokeFigures apply_choke(const CaseData& cd, double RCH, double XCH, Impedance z0 = PROGRAM_Z0);

// The least choke resistance (ohms, reactance XCH) that brings U3 down to
// TARGET_U3 (%) or below; 0 when U3 is there already; not finite when even
// 1e12 ohms does not reach it. U3 falls as the resistance grows, so this
// bisects on it.
double least_choke_r(const CaseData& cd, double XCH, double TARGET_U3);

// One frequency of a choke run.
struct ChokePoint {
    CaseData cd;      // the case without the choke, calculated (SWR against z0)
    double rch = 0;   // the choke's resistance: given, or the least that meets the target
    ChokeFigures ch;  // with the choke; every figure NaN where no resistance meets the target
    bool reached = true;
    BraidFigures braid_without;  // the braid's currents without the choke
    BraidFigures braid_with;     // and with it (NaN where no resistance meets the target)
    // With a junction asked for (CaseRoute), the braid's far-field share
    // without and with the choke, % (route_case's U3_FIELD); NaN otherwise.
    double u3_field_without = std::numeric_limits<double>::quiet_NaN();
    double u3_field_with = std::numeric_limits<double>::quiet_NaN();
};

// The choke RCH + jXCH (or, when TARGET_U3 is a number, the least resistance
// with reactance XCH that brings U3 to it) at frequency F (raised to its
// minimum) for BASE's inputs, with the SWR against Z0.
ChokePoint choke_at(const CaseData& base, double f, double rch, double xch, double target_u3,
                    Impedance z0 = PROGRAM_Z0);
// What a target holds down: the braid's share U3 (%), the braid current at
// its top end I3 or at the shack end I_SHACK (A per 1 A source current).
enum class ChokeAim { u3, i3, i_shack };

// The same with BASE's H the coax length, the braid along ROUTE and the
// choke AT metres down it from the feed point (0: at its top end, the case
// above when the route is the default); TARGET, when a number, is a target
// for AIM's figure: the least resistance that brings it to TARGET or below.
ChokePoint choke_at(const CaseData& base, double f, double rch, double xch, double target, Impedance z0,
                    const CaseRoute& route, double at, ChokeAim aim = ChokeAim::u3);

// One side of a choke point, without or with the choke: the case's figures
// along its route (the choke's where they differ) and the power dissipated
// in the choke, W per 1 A source current.
struct ChokeSide {
    RoutedCase rc;
    double p_choke = 0;
};

// The share of the power fed (R5 per 1 A source current) heating the choke,
// and heating the ground resistance RG, %; and the power in RG, W per 1 A.
double choke_share(const ChokeSide& s);
double ground_share(const ChokeSide& s);
double ground_power(const ChokeSide& s);

// One row of a choke run: its frequency, the choke's place down the braid,
// U3 without the choke, the choke R_CHOKE + jX_CHOKE, and both sides.
struct ChokeRow {
    double F = 0, AT = 0, U3_NO_CHOKE = 0, R_CHOKE = 0, X_CHOKE = 0;
    ChokeSide without, with;
    bool reached = true;  // false where no resistance meets the target
};

// A choke run: one case along its route at every frequency of FREQ and
// every place of AT (m down the braid from the feed point), with the choke
// R + jX, or the one a table gives at each frequency, or, with TARGET a
// number, the least resistance (reactance X) that brings AIM's figure to it
// at each frequency and place.
struct ChokeRun {
    CaseData cd;  // the six inputs; F is each frequency's
    CaseRoute route;
    Impedance z0 = PROGRAM_Z0;
    double r = 0, x = 0;
    std::optional<ChokeTable> table;
    double target = std::numeric_limits<double>::quiet_NaN();
    ChokeAim aim = ChokeAim::u3;
    Range freq, at;

    bool targeting() const { return !std::isnan(target); }
    std::size_t rows() const { return freq.count * at.count; }
    // Row I: frequency I / at.count, place I % at.count (every place at one
    // frequency, then the next frequency).
    ChokeRow row(std::size_t i) const;
};

}  // namespace coaxleak::analysis
