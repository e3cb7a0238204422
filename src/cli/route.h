// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The feedline's route on the command line: --height-m, --route and
// --run-height-m on every subcommand that takes a case, what they mean for
// the six inputs (the antenna height goes to CaseData::H, the coax length to
// the braid's path), their checks, and one case worked out along its route.
#include <cmath>
#include <array>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>

#include "analysis/route.h"
#include "cli/options.h"
#include "model/braid_line.h"
#include "model/CaseData.h"

namespace CLI {
class App;
}

namespace coaxleak::cli {

// The route options as given.
using RouteArgs = analysis::CaseRoute;

// Registers --height-m, --route down|ground|slope, --run-height-m and
// --junction line|field on SUB.
void add_route_options(CLI::App& sub, RouteArgs& r);

// "line" or "field".
const char* junction_name(Junction j);

// "down", "ground" or "slope".
const char* route_name(BraidRoute r);

// Raises a height below MIN_H to it with a notice, and checks the route for
// coax lengths from COAX_LO to COAX_HI (m, already at their minimum) and
// braid diameter DIA2: route down refuses a height apart from the coax
// length, ground and slope a coax shorter than the height, ground a run
// height at or below the braid's radius or above the antenna. A CliError
// (one line) otherwise.
void check_route(RouteArgs& r, double coax_lo, double coax_hi, double DIA2, std::ostream& err);

// --choke-at-m D: the choke's distance down the braid from the feed point,
// m (not given: NaN, read as 0, the top).
void add_choke_at_option(CLI::App& sub, double& at);
// The choke R + jX at AT down a braid of length C; each not given (NaN) is
// 0. A distance outside 0 .. C or a negative resistance is a CliError.
BraidChoke check_choke(double at, double r, double x, double C);

// --choke-at-m, --choke-r and --choke-x as given (NaN: not given), for a
// subcommand that has no choke of its own (calc, profile, nec).
struct ChokeOptions {
    double at = NOT_A_NUMBER, r = NOT_A_NUMBER, x = NOT_A_NUMBER;
    bool given() const { return !std::isnan(at) || !std::isnan(r) || !std::isnan(x); }
    // The choke on a braid of length C (check_choke); none when none was given.
    std::optional<BraidChoke> on_braid(double C) const {
        return given() ? std::optional<BraidChoke>(check_choke(at, r, x, C)) : std::nullopt;
    }
};
void add_choke_options(CLI::App& sub, ChokeOptions& choke);

// The one-line caution written when U3 is shown for a sloping braid.
void caution_slope_u3(const RouteArgs& r, std::ostream& err);

}  // namespace coaxleak::cli
